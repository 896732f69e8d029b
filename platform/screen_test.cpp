#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace tiva {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  std::string Row(int row, int from = 0, int count = kScreenColumns) const {
    std::string s;
    for (int c = from; c < from + count; ++c) s += static_cast<char>(screen.CharAt(c, row));
    return s;
  }
  void Put(std::string_view text, std::uint8_t attr = 7) {
    for (char c : text) screen.WriteChar(static_cast<std::uint8_t>(c), attr);
  }

  // Must stay declared before `screen`, which is built over this array and writes straight into
  // it. The zero fill lets a test tell an untouched cell (0) from a blanked one (a space).
  std::array<std::uint8_t, kScreenBytes> cells{};
  Screen screen{cells};
};

TEST(ScreenText, WritingTextIsWritingItsCharactersOneByOne) {
  struct Case {
    const char* name;
    std::string text;
    TextWindow window;
    int x, y;
  };
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += static_cast<char>('A' + i % 26);
  const Case cases[] = {
      {"a word", "Hello", {}, 1, 1},
      {"lines", "one\r\ntwo\rT\bt\n\athree", {}, 5, 3},
      {"wrapping at the edge", long_text, {}, 75, 2},
      {"scrolling at the bottom", long_text + "\r\n" + long_text, {}, 1, 24},
      {"in a window", long_text + "\n\n\bx", {10, 5, 30, 9}, 19, 4},
      {"exactly to the edge", std::string(80, 'e') + "f", {}, 1, 1},
      {"nothing", "", {}, 3, 3},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, kScreenBytes> one_by_one{};
    std::array<std::uint8_t, kScreenBytes> whole{};
    Screen a(one_by_one);
    Screen b(whole);
    for (Screen* s : {&a, &b}) {
      s->SetWindow(c.window);
      s->GotoXY(c.x, c.y);
    }
    for (const char ch : c.text) a.WriteChar(static_cast<std::uint8_t>(ch), 0x1E);
    b.WriteText(c.text, 0x1E);
    EXPECT_TRUE(std::ranges::equal(a.Cells(), b.Cells())) << c.name;
    EXPECT_EQ(a.CursorColumn(), b.CursorColumn()) << c.name;
    EXPECT_EQ(a.CursorRow(), b.CursorRow()) << c.name;
    EXPECT_EQ(a.ChangeCount(), b.ChangeCount()) << c.name;
  }
}

TEST_F(ScreenTest, CellsUseTheTextBufferLayout) {
  screen.PutCell(79, 24, 'Z', 0x1E);
  screen.Publish();
  EXPECT_EQ(cells[3998], 'Z');
  EXPECT_EQ(cells[3999], 0x1E);
  screen.PutCell(80, 0, 'X', 7);  // off the screen: ignored
  screen.PutCell(-1, 3, 'X', 7);
  screen.PutCell(0, 25, 'X', 7);
  EXPECT_EQ(screen.CharAt(80, 0), 0);
}

TEST_F(ScreenTest, WritingWrapsAtTheWindowEdgeAndScrollsAtItsBottom) {
  screen.SetWindow({1, 1, 80, 23});
  screen.GotoXY(79, 23);
  // The `b` fills column 80 and the cursor wraps at once, without waiting for another character,
  // so the window scrolls and "ab" ends one row higher.
  Put("ab");
  EXPECT_EQ(Row(22, 78, 1), " ");  // scrolled up one row
  EXPECT_EQ(Row(21, 78, 2), "ab");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 23);
  EXPECT_EQ(screen.CharAt(0, 23), 0) << "rows below the window are never touched";
}

TEST_F(ScreenTest, ControlCharactersMoveTheCursor) {
  // The backspace steps back onto `c` without erasing it, X replaces it, and Y replaces `a` after
  // the carriage return.
  Put("abc\bX\rY\nZ");
  EXPECT_EQ(Row(0, 0, 3), "YbX");
  EXPECT_EQ(Row(1, 1, 1), "Z") << "a line feed keeps the column";
  screen.GotoXY(1, 1);
  Put("\b\a");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(Row(0, 0, 1), "Y");
}

TEST_F(ScreenTest, GotoOutsideTheWindowIsIgnored) {
  screen.SetWindow({1, 1, 80, 23});
  screen.GotoXY(5, 6);
  screen.GotoXY(81, 1);
  screen.GotoXY(1, 24);
  screen.GotoXY(0, 0);
  EXPECT_EQ(screen.WhereX(), 5);
  EXPECT_EQ(screen.WhereY(), 6);
}

TEST_F(ScreenTest, ClearingAndLineOperationsStayInTheWindow) {
  for (int r = 0; r < kScreenRows; ++r) screen.PutCell(0, r, static_cast<std::uint8_t>('A' + r), 7);
  screen.SetWindow({1, 2, 80, 4});
  screen.GotoXY(1, 1);
  // The window holds B, C and D. The insert pushes D out at the bottom and leaves E alone; the
  // later delete brings in a blank row, not D.
  screen.InsertLine(7);
  EXPECT_EQ(Row(1, 0, 1) + Row(2, 0, 1) + Row(3, 0, 1) + Row(4, 0, 1), " BCE");
  screen.DeleteLine(7);
  EXPECT_EQ(Row(1, 0, 1) + Row(2, 0, 1) + Row(3, 0, 1), "BC ");
  screen.ClearWindow(0x17);
  EXPECT_EQ(Row(0, 0, 1) + Row(4, 0, 1), "AE");
  EXPECT_EQ(screen.AttrAt(40, 2), 0x17);
}

TEST_F(ScreenTest, ABadWindowIsRefused) {
  screen.SetWindow({1, 1, 81, 25});
  screen.SetWindow({10, 5, 9, 6});
  EXPECT_EQ(screen.Window(), (TextWindow{1, 1, 80, 25}));
}

}  // namespace
}  // namespace tiva
