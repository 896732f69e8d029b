#include "kit/term/screen_save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/term/term_testing.h"

namespace tiva {
namespace {

class ScreenSaveTest : public ::testing::Test {
 protected:
  ScreenSaveTest() {
    Fill();
    door_.state.files.ExitInfo.SetStatusPage(3);
    door_.state.output.RemoteAttr = 0x1E;
    door_.state.output.CurrentAttr = 0x1E;
    Screen().GotoXY(7, 5);
    door_.state.hooks.term.ShowStatusPage = [this](std::uint8_t page) { drawn_pages_.push_back(page); };
  }
  // Every cell different, so a cell put back in the wrong place shows.
  void Fill() {
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) Screen().PutCell(c, r, CharFor(c, r), AttrFor(c, r));
    }
  }
  static std::uint8_t CharFor(int c, int r) { return static_cast<std::uint8_t>('A' + (c + r) % 26); }
  static std::uint8_t AttrFor(int c, int r) { return static_cast<std::uint8_t>(c + r * 3); }
  tiva::Screen& Screen() { return door_.test.screen; }
  void Scribble() {
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) Screen().PutCell(c, r, '.', 0x70);
    }
    Screen().GotoXY(1, 1);
    door_.state.output.CurrentAttr = 0x4F;
    door_.state.output.RemoteAttr = 0x4F;
  }
  // True when the cell holds what the constructor put there.
  bool Original(int c, int r) {
    return Screen().CharAt(c, r) == CharFor(c, r) && Screen().AttrAt(c, r) == AttrFor(c, r);
  }

  TermDoor door_;
  std::vector<std::uint8_t> drawn_pages_;
};

TEST_F(ScreenSaveTest, BlockHoldsHeaderAndCellsRowByRow) {
  const ScreenBlock block = SaveScreen(door_.state, 3, 2, 4, 2);
  ASSERT_EQ(block.bytes.size(), 8U + 4 * 2 * 2);
  const std::vector<std::uint8_t> header(block.bytes.begin(), block.bytes.begin() + 8);
  EXPECT_EQ(header, (std::vector<std::uint8_t>{3, 2, 7, 5, 4, 2, 0x1E, 3}));
  // Row 2 column 3 is cell (2, 1); the second row starts after four cells.
  EXPECT_EQ(block.bytes[8], CharFor(2, 1));
  EXPECT_EQ(block.bytes[9], AttrFor(2, 1));
  // Four cells of two bytes fill the first row, so the second starts 8 bytes after the header;
  // offset 15 is the last attribute in the block.
  EXPECT_EQ(block.bytes[8 + 8], CharFor(2, 2));
  EXPECT_EQ(block.bytes[8 + 15], AttrFor(5, 2));
}

TEST_F(ScreenSaveTest, RestorePutsCellsCursorAndColourBackAndSendsNothing) {
  ScreenBlock block = SaveScreen(door_.state, 10, 4, 20, 6);
  door_.TakeSent();
  Scribble();
  EXPECT_TRUE(RestoreScreen(door_.state, std::move(block)));
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      // Column 10 with width 20 covers zero-based columns 9 to 28, and row 4 with height 6 covers
      // rows 3 to 8.
      const bool inside = c >= 9 && c < 29 && r >= 3 && r < 9;
      EXPECT_EQ(Original(c, r), inside) << c << "," << r;
    }
  }
  EXPECT_EQ(Screen().WhereX(), 7);
  EXPECT_EQ(Screen().WhereY(), 5);
  EXPECT_EQ(door_.state.output.CurrentAttr, 0x1E);
  EXPECT_EQ(door_.state.output.RemoteAttr, 0x1E);
  EXPECT_EQ(door_.TakeSent(), "");
  EXPECT_TRUE(drawn_pages_.empty());
}

// The size is 8 + width * height * 2 after cutting: 80 by 25 gives 4008, and starting at row 2
// leaves 24 rows and 3848. A request of 255 by 255 is cut to the whole screen and so redraws as
// well.
TEST_F(ScreenSaveTest, OnlyTheWholeScreenRedrawsTheSavedStatusPage) {
  struct Case {
    std::uint8_t left, top, width, height;
    std::size_t size;
    bool redraws;
  };
  const Case cases[] = {
      {1, 1, 80, 25, 4008, true},   {1, 1, 80, 24, 3848, false}, {1, 2, 80, 25, 3848, false},
      {1, 1, 79, 25, 3958, false},  {1, 1, 0, 0, 8, false},      {1, 1, 80, 0, 8, false},
      {1, 1, 255, 255, 4008, true},
  };
  for (const Case& c : cases) {
    drawn_pages_.clear();
    ScreenBlock block = SaveScreen(door_.state, c.left, c.top, c.width, c.height);
    EXPECT_EQ(block.bytes.size(), c.size) << int{c.width} << "x" << int{c.height};
    // Differs from the saved page, so the 13 expected below (3 + 10) can only come from the block.
    door_.state.files.ExitInfo.SetStatusPage(10);
    EXPECT_TRUE(RestoreScreen(door_.state, std::move(block)));
    EXPECT_EQ(drawn_pages_, c.redraws ? std::vector<std::uint8_t>{13} : std::vector<std::uint8_t>{})
        << int{c.width} << "x" << int{c.height};
    door_.state.files.ExitInfo.SetStatusPage(3);
  }
}

// A zero width drops the three rows too, so cell 4,4 keeps its dot while the cursor and colour
// return.
TEST_F(ScreenSaveTest, EmptyRegionKeepsCursorColourAndPageOnly) {
  ScreenBlock block = SaveScreen(door_.state, 5, 5, 0, 3);
  Scribble();
  EXPECT_TRUE(RestoreScreen(door_.state, std::move(block)));
  EXPECT_EQ(Screen().CharAt(4, 4), '.');
  EXPECT_EQ(Screen().WhereX(), 7);
  EXPECT_EQ(door_.state.output.RemoteAttr, 0x1E);
}

// Column 75 with width 10 keeps 80 - 75 + 1 = 6 columns, and row 24 with height 5 keeps 2 rows. A
// start at 0 or past the edge on one axis empties both sides.
TEST_F(ScreenSaveTest, RectanglesOffTheScreenAreCutAtItsEdge) {
  struct Case {
    std::uint8_t left, top, width, height;
    std::uint8_t kept_width, kept_height;
  };
  const Case cases[] = {
      {75, 1, 10, 1, 6, 1}, {1, 24, 3, 5, 3, 2}, {80, 25, 9, 9, 1, 1},       {81, 1, 5, 5, 0, 0},  {1, 26, 5, 5, 0, 0},
      {0, 1, 5, 5, 0, 0},   {1, 0, 5, 5, 0, 0},  {255, 255, 255, 255, 0, 0}, {40, 10, 0, 5, 0, 0}, {40, 10, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The previous round left the screen scribbled, so the pattern is needed again before saving.
    Fill();
    ScreenBlock block = SaveScreen(door_.state, c.left, c.top, c.width, c.height);
    EXPECT_EQ(block.Width(), c.kept_width) << int{c.left} << "," << int{c.top};
    EXPECT_EQ(block.Height(), c.kept_height) << int{c.left} << "," << int{c.top};
    EXPECT_EQ(block.bytes.size(), 8U + std::size_t{c.kept_width} * c.kept_height * 2);
    Scribble();
    EXPECT_TRUE(RestoreScreen(door_.state, std::move(block)));
    int restored = 0;
    for (int r = 0; r < kScreenRows; ++r) {
      for (int col = 0; col < kScreenColumns; ++col) restored += Original(col, r) ? 1 : 0;
    }
    EXPECT_EQ(restored, c.kept_width * c.kept_height) << int{c.left} << "," << int{c.top};
  }
}

// The saved block is 8 + 10 * 4 * 2 = 88 bytes. Width 11 would need 96 and height 5 would need
// 108, while left 75 keeps the size right but would reach column 84. The two rows that change only
// the length write back the 10 already at index 0.
TEST_F(ScreenSaveTest, BlocksThatDoNotMatchTheirSizeAreRefused) {
  struct Case {
    const char* what;
    std::size_t index;
    std::uint8_t value;
    int extra_bytes;
  };
  const Case cases[] = {
      {"wider than saved", 4, 11, 0},  {"taller than saved", 5, 5, 0},    {"one cell short", 0, 10, -2},
      {"one cell too many", 0, 10, 2}, {"moved past the edge", 0, 75, 0}, {"moved below the screen", 1, 23, 0},
      {"left column 0", 0, 0, 0},
  };
  for (const Case& c : cases) {
    ScreenBlock block = SaveScreen(door_.state, 10, 10, 10, 4);
    block.bytes[c.index] = c.value;
    // Signed, because extra_bytes can be negative.
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(block.bytes.size()) + c.extra_bytes;
    block.bytes.resize(static_cast<std::size_t>(size));
    Scribble();
    EXPECT_FALSE(RestoreScreen(door_.state, std::move(block))) << c.what;
    EXPECT_EQ(Screen().CharAt(9, 9), '.') << c.what;
    // 0x4F is Scribble's colour, so the refusal happened before the attributes were touched.
    EXPECT_EQ(door_.state.output.RemoteAttr, 0x4F) << c.what;
  }
  // Three bytes cannot hold the header, so this must be refused before any field past them is
  // read.
  EXPECT_FALSE(RestoreScreen(door_.state, ScreenBlock{{1, 1, 1}}));
}

// The inner block was taken after Scribble, so restoring it brings back dots; only the outer one
// holds the pattern.
TEST_F(ScreenSaveTest, NestedBlocksRestoreInTurn) {
  ScreenBlock outer = SaveScreen(door_.state, 1, 1, 80, 25);
  Scribble();
  ScreenBlock inner = SaveScreen(door_.state, 1, 1, 10, 1);
  for (int c = 0; c < 10; ++c) Screen().PutCell(c, 0, '#', 1);
  EXPECT_TRUE(RestoreScreen(door_.state, std::move(inner)));
  EXPECT_EQ(Screen().CharAt(0, 0), '.');
  EXPECT_TRUE(RestoreScreen(door_.state, std::move(outer)));
  EXPECT_TRUE(Original(0, 0));
  EXPECT_TRUE(Original(79, 24));
}

TEST(ScreenSaveHookTest, WholeScreenRestoreShowsTheSavedPageThroughTheKitsHook) {
  TermDoor door;
  door.state.files.ExitInfo.SetStatusPage(2);
  ScreenBlock block = SaveScreen(door.state, 1, 1, 80, 25);
  door.state.files.ExitInfo.SetStatusPage(10);
  // Resets the window first, so that the bottom row checked below is the work of the hook during
  // the restore.
  door.test.screen.SetWindow(TextWindow{});
  EXPECT_TRUE(RestoreScreen(door.state, std::move(block)));
  EXPECT_EQ(door.state.files.ExitInfo.StatusPage(), 2);
  EXPECT_EQ(door.test.screen.Window().bottom, kScreenRows - 2);
  EXPECT_EQ(door.TakeSent(), "");
}

}  // namespace
}  // namespace tiva
