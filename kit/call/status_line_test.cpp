/*
 * Checks which page numbers draw, what they do to the door's window and cursor, and which colours
 * they use. The tests fill the status rows with marks or set an odd window first, so that a call
 * that should do nothing can be told from one that drew the same thing again. They then read the
 * cells, the window and StatusPage back. The sample door begins with page 1 recorded but not
 * drawn, which is why many tests force it with 11.
 */
#include "kit/call/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/call/status_line_testing.h"

namespace tiva {
namespace {

constexpr TextWindow kFullWindow{1, 1, 80, 25};
constexpr TextWindow kStatusWindow{1, 1, 80, 23};

class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest() { state.output.StdOut = &sink; }

  // Marks both status rows so that a test can see whether they were drawn.
  void MarkStatusRows() {
    // The # and its attribute match nothing the pages draw across a full row, so one drawn row is
    // enough to make StatusRowsMarked false.
    for (int c = 0; c < kScreenColumns; ++c) {
      door.test.screen.PutCell(c, 23, '#', 0x5A);
      door.test.screen.PutCell(c, 24, '#', 0x5A);
    }
  }
  bool StatusRowsMarked() const { return door.Row(23) == std::string(80, '#') && door.Row(24) == std::string(80, '#'); }

  // Declared before state and screen, which are references into it.
  StatusDoor door;
  DoorState& state = door.state;
  Screen& screen = door.test.screen;
  RecordingSink sink;
};

TEST_F(StatusLineTest, TheCurrentPageIsDrawnOnlyWhenForced) {
  MarkStatusRows();
  ShowStatusPage(state, 1);
  EXPECT_TRUE(StatusRowsMarked()) << "page 1 is already shown";
  EXPECT_EQ(screen.Window(), kFullWindow) << "nothing at all happens";

  // 11 less kForceRedraw is page 1, drawn although it is the recorded page.
  ShowStatusPage(state, 11);
  EXPECT_EQ(door.Row(23).substr(0, 10), "Joe Caller");
  EXPECT_EQ(screen.Window(), kStatusWindow);
  EXPECT_EQ(state.files.ExitInfo.StatusPage(), 1);
}

TEST_F(StatusLineTest, AForcedPageIsDrawnWhateverTheDropFileRecorded) {
  // A drop file may record a number that is no page, the forced number of
  // the very page asked for included.
  struct Case {
    std::uint8_t recorded;
    std::uint8_t forced;
    std::string_view row;
  };
  // In the first four cases the recorded number equals the forced one, so a comparison made before
  // taking 10 off would return without drawing. 18 is page 8, whose lines are still empty here,
  // and 20 is page 10; for both it is the vanished marks that prove the drawing.
  constexpr Case kCases[] = {
      {11, 11, "Joe Caller"}, {18, 18, ""}, {13, 13, "UpLoads:"}, {20, 20, ""}, {0, 11, "Joe Caller"},
  };
  for (const Case& c : kCases) {
    state.files.ExitInfo.SetStatusPage(c.recorded);
    // Neither of the two windows ShowStatusPage can set, so a match afterwards means it was set by
    // the call.
    screen.SetWindow({1, 1, 80, 20});
    MarkStatusRows();
    ShowStatusPage(state, c.forced);
    const std::uint8_t page = c.forced - kForceRedraw;
    EXPECT_FALSE(StatusRowsMarked()) << int{c.recorded};
    EXPECT_EQ(door.Row(23).substr(0, c.row.size()), c.row) << int{c.recorded};
    EXPECT_EQ(screen.Window(), page == kStatusLineOff ? kFullWindow : kStatusWindow) << int{c.recorded};
    EXPECT_EQ(state.files.ExitInfo.StatusPage(), page) << int{c.recorded};
  }
}

TEST_F(StatusLineTest, AnotherPageIsDrawnWithoutForcing) {
  ShowStatusPage(state, 3);
  EXPECT_EQ(door.Row(23).substr(0, 8), "UpLoads:");
  EXPECT_EQ(state.files.ExitInfo.StatusPage(), 3);
  // Asking for it again changes nothing.
  MarkStatusRows();
  ShowStatusPage(state, 3);
  EXPECT_TRUE(StatusRowsMarked());
}

TEST_F(StatusLineTest, NumbersWithoutAPageChangeNothing) {
  // Above 10 the force is taken off first: 16 becomes 6, which has no page, while 21, 30 and 255
  // become 11, 20 and 245, all past the last page.
  for (const std::uint8_t page : {0, 6, 16, 21, 30, 255}) {
    MarkStatusRows();
    screen.SetWindow({1, 1, 80, 20});
    screen.GotoXY(5, 7);
    ShowStatusPage(state, page);
    EXPECT_TRUE(StatusRowsMarked()) << int{page};
    EXPECT_EQ(screen.Window(), (TextWindow{1, 1, 80, 20})) << int{page};
    EXPECT_EQ(screen.WhereX(), 5) << int{page};
    EXPECT_EQ(screen.WhereY(), 7) << int{page};
    EXPECT_EQ(state.files.ExitInfo.StatusPage(), 1) << int{page};
  }
}

TEST_F(StatusLineTest, PageTenSwitchesTheStatusLineOffAndGivesTheDoorAllRows) {
  screen.SetWindow(kStatusWindow);
  MarkStatusRows();
  // A colour other than the 07h the rows are cleared with, so that a missing restore of
  // CurrentAttr would show.
  state.output.CurrentAttr = 0x1E;
  ShowStatusPage(state, 10);
  EXPECT_EQ(door.Row(23), std::string(80, ' '));
  EXPECT_EQ(door.Row(24), std::string(80, ' '));
  EXPECT_EQ(door.Attrs(24), std::string(80, '\x07'));
  EXPECT_EQ(screen.Window(), kFullWindow);
  EXPECT_EQ(state.files.ExitInfo.StatusPage(), 10);
  EXPECT_EQ(state.output.CurrentAttr, 0x1E);
  // The door's own writing now reaches the bottom row.
  screen.GotoXY(1, 25);
  // GotoXY counts from 1 and CharAt from 0: column 1, row 25 is the cell at 0, 24.
  screen.WriteChar('Z', 0x07);
  EXPECT_EQ(screen.CharAt(0, 24), 'Z');
}

TEST_F(StatusLineTest, ForcedPageTenWhileOffWritesNothingButStillWidensTheWindow) {
  // Page 10 is recorded as shown, so the rows count as cleared already; the marks stay although
  // the page is forced.
  state.files.ExitInfo.SetStatusPage(10);
  screen.SetWindow(kStatusWindow);
  MarkStatusRows();
  ShowStatusPage(state, 20);
  EXPECT_TRUE(StatusRowsMarked());
  EXPECT_EQ(screen.Window(), kFullWindow);
}

TEST_F(StatusLineTest, TheCursorKeepsItsPlaceAndIsPulledUpIntoTheSmallerWindow) {
  struct Case {
    int x, y;          // where the cursor is on the full screen
    int new_x, new_y;  // where it is once the status line is back
  };
  // Rows 25 and 24 come up to 23, the last row of the smaller window. Row 23 is the limit and
  // stays, as does any row above it. The column is kept in each case, even at 80.
  constexpr Case kCases[] = {{17, 25, 17, 23}, {80, 24, 80, 23}, {1, 23, 1, 23}, {40, 10, 40, 10}};
  for (const Case& c : kCases) {
    // The loop leaves page 1 recorded, and asking for it again would return early without touching
    // the window.
    state.files.ExitInfo.SetStatusPage(10);
    screen.SetWindow(kFullWindow);
    screen.GotoXY(c.x, c.y);
    ShowStatusPage(state, 1);
    EXPECT_EQ(screen.Window(), kStatusWindow);
    EXPECT_EQ(screen.WhereX(), c.new_x) << c.x << "," << c.y;
    EXPECT_EQ(screen.WhereY(), c.new_y) << c.x << "," << c.y;
  }
  // Switching off keeps the cursor where it is.
  screen.GotoXY(33, 12);
  ShowStatusPage(state, 10);
  EXPECT_EQ(screen.WhereX(), 33);
  EXPECT_EQ(screen.WhereY(), 12);
}

TEST_F(StatusLineTest, DrawingKeepsTheCurrentColour) {
  state.output.CurrentAttr = 0x9C;
  // With the label drawn, CurrentAttr changes twice on the way, once for the lines and once for
  // the label.
  state.files.ExitInfo.SetWantsChat(1);
  ShowStatusPage(state, 11);
  EXPECT_EQ(state.output.CurrentAttr, 0x9C);
}

TEST_F(StatusLineTest, WantsChatBlinksOnPageOneOnly) {
  state.files.ExitInfo.SetWantsChat(1);
  ShowStatusPage(state, 11);
  const std::string row = door.Row(24);
  EXPECT_EQ(row.substr(56, 12), "[WANTS CHAT]");
  // The label fills columns 56 to 67; the cells on both sides must keep the status colour.
  std::string attrs(80, static_cast<char>(kSampleStatusAttr));
  attrs.replace(56, 12, std::string(12, static_cast<char>(kSampleChatAttr)));
  EXPECT_EQ(door.Attrs(24), attrs);

  // Page 2 pads both lines to the full width, so its drawing also wipes the label that page 1
  // left.
  ShowStatusPage(state, 2);
  EXPECT_EQ(door.Row(24).find("[WANTS CHAT]"), std::string::npos);
  EXPECT_EQ(door.Attrs(24), std::string(80, static_cast<char>(kSampleStatusAttr)));
}

TEST_F(StatusLineTest, ColoursComeFromConfig) {
  struct Case {
    std::uint8_t fore, back, mark_fore, mark_back, status, mark;
  };
  // For the second case, 15 + 16 * 1 is 1Fh, and 14 + 16 * 4 + 80h is CEh. The third reaches FFh
  // in both, the highest values that fit a byte, and the last shows that the blink bit is set even
  // when both colours are 0.
  constexpr Case kCases[] = {
      {0, 7, 7, 0, 0x70, 0x87}, {15, 1, 14, 4, 0x1F, 0xCE}, {15, 15, 15, 7, 0xFF, 0xFF}, {0, 0, 0, 0, 0x00, 0x80}};
  for (const Case& c : kCases) {
    state.files.ConfigRa.SetStatusFore(c.fore);
    state.files.ConfigRa.SetStatusBack(c.back);
    state.files.ConfigRa.SetChatMarkFore(c.mark_fore);
    state.files.ConfigRa.SetChatMarkBack(c.mark_back);
    EXPECT_EQ(StatusAttr(state), c.status) << int{c.fore} << "/" << int{c.back};
    EXPECT_EQ(ChatMarkAttr(state), c.mark) << int{c.mark_fore} << "/" << int{c.mark_back};
  }
}

TEST_F(StatusLineTest, TheLockKeepsNoOneButTheKeysFromDrawing) {
  // The door draws its page and locks it; redraws (each minute, after a
  // screen restore) and the switch-off at the end still come through.
  state.call.DoorInfoLine1 = "first";
  ShowStatusPage(state, 18);
  state.call.StatusLineLocked = true;
  state.call.DoorInfoLine1 = "changed";
  ShowStatusPage(state, 18);
  // The space after the word comes from the padding, which also clears what a longer earlier text
  // would leave behind.
  EXPECT_EQ(door.Row(23).substr(0, 8), "changed ");
  ShowStatusPage(state, 10);
  EXPECT_EQ(state.files.ExitInfo.StatusPage(), 10);
}

TEST_F(StatusLineTest, NothingReachesTheCaller) {
  // Goes through the plain and the forced numbers, so each page is drawn at least once.
  for (std::uint8_t page = 1; page <= 20; ++page) ShowStatusPage(state, page);
  EXPECT_EQ(sink.text(), "");
  EXPECT_EQ(door.test.serial.sent, "");
}

TEST_F(StatusLineTest, RedrawShowsTheRecordedPageOnlyWhenItIsOne) {
  struct Case {
    std::uint8_t recorded;
    bool drawn;         // the rows are written
    bool window_fixed;  // the window is set for the page
  };
  // Page 10 is already off: its rows are not written again.
  constexpr Case kCases[] = {{1, true, true},    {3, true, true},     {10, false, true},  {0, false, false},
                             {11, false, false}, {246, false, false}, {255, false, false}};
  for (const Case& c : kCases) {
    state.files.ExitInfo.SetStatusPage(c.recorded);
    screen.SetWindow({1, 1, 80, 20});
    MarkStatusRows();
    RedrawStatusPage(state);
    EXPECT_EQ(!StatusRowsMarked(), c.drawn) << int{c.recorded};
    EXPECT_EQ(state.files.ExitInfo.StatusPage(), c.recorded) << int{c.recorded};
    EXPECT_EQ(screen.Window() != (TextWindow{1, 1, 80, 20}), c.window_fixed) << int{c.recorded};
  }
}

}  // namespace
}  // namespace tiva
