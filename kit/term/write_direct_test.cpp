#include "kit/term/write_direct.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class WriteDirectTest : public ::testing::Test {
 protected:
  // Not 0, so that a written cell differs from an untouched one in its attribute too.
  WriteDirectTest() { state_.output.CurrentAttr = 0x1E; }

  // The characters of `row` from `column` on, as long as `length`.
  std::string RowText(int column, int row, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(screen_.CharAt(c, row));
    return text;
  }
  bool CellsUntouchedExcept(int column, int row, int length) const {
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) {
        const bool inside = r == row && c >= column && c < column + length;
        if (!inside && (screen_.CharAt(c, r) != 0 || screen_.AttrAt(c, r) != 0)) return false;
      }
    }
    return true;
  }

  // The order matters: members are built from top to bottom, and both screen_ and state_ are made
  // from parts of test_.
  TestPlatform test_;
  Screen& screen_ = test_.screen;
  HookedDoorState state_{test_.platform};
};

TEST_F(WriteDirectTest, WritesCharactersWithTheCurrentAttribute) {
  WriteDirect(state_, 10, 23, "Hello");
  EXPECT_EQ(RowText(10, 23, 5), "Hello");
  for (int c = 10; c < 15; ++c) EXPECT_EQ(screen_.AttrAt(c, 23), 0x1E) << c;
  EXPECT_TRUE(CellsUntouchedExcept(10, 23, 5));
}

TEST_F(WriteDirectTest, StopsAtTheRightEdge) {
  struct Case {
    int column;
    std::string text;
    int written;
  };
  const Case cases[] = {
      {75, "ABCDEFGH", 5}, {0, std::string(100, 'x'), 80},
      {79, "AB", 1},       {80, "ABCDEFGH", 0},
      {81, "AB", 0},       {255, "AB", 0},
      {0, "", 0},          {72, "ABCDEFGH", 8},
  };
  for (const Case& c : cases) {
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) screen_.PutCell(c, r, 0, 0);
    }
    WriteDirect(state_, static_cast<std::uint8_t>(c.column), 24, c.text);
    EXPECT_EQ(RowText(c.column, 24, c.written), c.text.substr(0, static_cast<std::size_t>(c.written)))
        << "column " << c.column << " text " << c.text;
    EXPECT_TRUE(CellsUntouchedExcept(c.column, 24, c.written)) << "column " << c.column << " text " << c.text;
  }
}

TEST_F(WriteDirectTest, RowPastTheScreenIsRunTimeError255) {
  for (const int row : {25, 26, 255}) {
    try {
      WriteDirect(state_, 0, static_cast<std::uint8_t>(row), "A");
      ADD_FAILURE() << "row " << row << " was written";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, 255) << row;
      EXPECT_TRUE(end.has_fault_location) << row;
    }
  }
  // The row is checked even when there is nothing to write.
  EXPECT_THROW(WriteDirect(state_, 0, 25, ""), ProgramEnd);
  // A length of 0 exempts no cell, so this looks at the whole screen.
  EXPECT_TRUE(CellsUntouchedExcept(0, 0, 0));
}

TEST_F(WriteDirectTest, MovesNoCursor) {
  screen_.GotoXY(3, 4);
  WriteDirect(state_, 0, 0, "xyz");
  EXPECT_EQ(screen_.WhereX(), 3);
  EXPECT_EQ(screen_.WhereY(), 4);
}

}  // namespace
}  // namespace tiva
