#include "kit/text/backtick_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/node/dates.h"
#include "kit/term/remote_codes.h"
#include "kit/text/control_codes_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using enum CodesTerminal;

struct Case {
  CodesTerminal terminal;
  std::string_view input;
  std::string_view sent;  // what the caller receives
  std::uint8_t attr;      // CurrentAttr afterwards, from light grey
  int column, row;        // the cursor afterwards, from column 10 of row 5
};

// Some rows traced: `X300: is cut to 255 and the screen stops at 80, so the cursor moves 80 - 10 =
// 70 columns. `G+0,-30: gives row 5 - 30 = -25, raised to 1, which is 4 rows up. In `A1`A2: the
// second backtick cannot stand among the arguments, so `A1` is released with it and A2: follows as
// plain text.
constexpr Case kCases[] = {
    // Colours.
    {kAnsi, "`A14:", "\x1b[1;33m", 14, 10, 5},
    {kAnsi, "`a14:", "\x1b[1;33m", 14, 10, 5},
    {kAvatar, "`A30:", "\x16\x01\x1e", 30, 10, 5},
    {kPlain, "`A14:", "", 7, 10, 5},
    {kPlain, "`F14:", "", 14, 10, 5},
    {kAnsi, "`F14:", "\x1b[1;33m", 14, 10, 5},
    {kAnsi, "`B1:", "\x1b[44m", 0x17, 10, 5},
    {kAnsi, "`H:", "\x1b[1m", 0x0F, 10, 5},
    {kAnsi, "`H:`l:", "\x1b[1m\x1b[0m", 0x07, 10, 5},
    // Clearing.
    {kAnsi, "`E:", "\x1b[K", 7, 10, 5},
    {kAnsi, "`S:", ":\b \b\x1b[0;36m\x1b[2J\x1b[H", 3, 1, 1},
    // Cursor moves, absolute and relative.
    {kAnsi, "`X20:", "\x1b[10C", 7, 20, 5},
    {kAnsi, "`x+5:", "\x1b[5C", 7, 15, 5},
    {kAnsi, "`X-100:", "\x1b[5H", 7, 1, 5},
    {kAnsi, "`Y3:", "\x1b[2A", 7, 10, 3},
    {kAnsi, "`Y+99:", "\x1b[20B", 7, 10, 25},
    {kAnsi, "`G20,7:", "\x1b[7;20H", 7, 20, 7},
    {kAnsi, "`G+0,-30:", "\x1b[4A", 7, 10, 1},
    {kAvatar, "`G+1,+0:", "\x16\x06", 7, 11, 5},
    // Coordinates end up within 1 to 255 whatever the arithmetic; the
    // screen then takes what fits.
    {kAnsi, "`X0:", "\x1b[5H", 7, 1, 5},
    {kAnsi, "`Y0:", "\x1b[4A", 7, 10, 1},
    {kAnsi, "`G0,0:", "\x1b[H", 7, 1, 1},
    {kAnsi, "`X300:", "\x1b[70C", 7, 80, 5},
    {kAnsi, "`X+65536:", "\x1b[70C", 7, 80, 5},
    {kAnsi, "`Y-65536:", "\x1b[4A", 7, 10, 1},
    {kAnsi, "`G-99,+99:", "\x1b[25H", 7, 1, 25},
    // Repeated characters.
    {kAnsi, "`D196,5:", "\xc4\xc4\xc4\xc4\xc4", 7, 15, 5},
    {kAvatar, "`D196,40:", "\x19\xc4\x28", 7, 50, 5},
    {kAnsi, "`D065,003:", "AAA", 7, 13, 5},  // ten characters: the longest code
    // Codes that do nothing.
    {kAnsi, "x`C:", "x", 7, 11, 5},  // centring applies only at the start of a write
    {kAnsi, "`G5:", "", 7, 10, 5},
    {kAnsi, "`D65:", "", 7, 10, 5},
    // Not codes: the characters are shown as they came.
    {kAnsi, "a``b", "a`b", 7, 13, 5},
    {kAnsi, "` x", "` x", 7, 13, 5},
    {kAnsi, "`:", "`:", 7, 12, 5},
    {kAnsi, "`Z9:", "`Z9:", 7, 14, 5},
    {kAnsi, "`AB:", "`AB:", 7, 14, 5},
    {kAnsi, "`A1`A2:", "`A1`A2:", 7, 17, 5},
    {kAnsi, "`A1\r\n", "`A1\r\n", 7, 1, 6},
    // One character more than a code can hold: written out whole, with
    // the character that did not fit, and nothing is carried out.
    {kAnsi, "`D1234567,8:", "`D1234567,8:", 7, 22, 5},
    {kAnsi, "`X+00000005:", "`X+00000005:", 7, 22, 5},
    {kAnsi, "`G-9999,+9999:", "`G-9999,+9999:", 7, 24, 5},
};

class BacktickCodesTest : public ::testing::Test {
 protected:
  void Prepare(CodesTerminal terminal) {
    door.SetTerminal(terminal);
    door.state.output.CurrentAttr = 7;
    door.state.output.RemoteAttr = 7;
    door.t.screen.ClearWindow(7);
    door.t.screen.GotoXY(10, 5);
    // Comes last, to throw away anything the preparation sent; the next TakeSent then holds only
    // the output of the text under test.
    door.TakeSent();
  }

  CodesDoor door;
};

TEST_F(BacktickCodesTest, EachCodeActsOnBothScreens) {
  // Both ways must give the same result, because CodeBuffer keeps a partial code from one write to
  // the next.
  for (const bool byte_by_byte : {false, true}) {
    for (const Case& c : kCases) {
      Prepare(c.terminal);
      door.Feed(c.input, byte_by_byte);
      const std::string what = VisibleBytes(c.input) + (byte_by_byte ? " byte by byte" : "");
      EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(c.sent)) << what;
      EXPECT_EQ(door.state.output.CurrentAttr, c.attr) << what;
      EXPECT_EQ(CursorColumn(door.state), c.column) << what;
      EXPECT_EQ(CursorRow(door.state), c.row) << what;
      // Prepare does not empty CodeBuffer, so a code left in it would run into the next case.
      EXPECT_TRUE(door.state.text.Codes.CodeBuffer.empty()) << what;
    }
  }
}

TEST_F(BacktickCodesTest, RepeatedCharactersAndReleasedCodesReachTheLocalScreen) {
  Prepare(kAvatar);
  door.Feed("`D196,40:");
  // Nine blanks come first because the cursor starts in column 10, counted from 1. The caller gets
  // a short AVATAR repeat, but the local row must hold all 40 characters.
  EXPECT_EQ(door.Row(5), DeviceDoor::RowOf(std::string(9, ' ') + std::string(40, '\xc4')));
  Prepare(kAnsi);
  door.Feed("`D1234567,8:");
  EXPECT_EQ(door.Row(5), DeviceDoor::RowOf(std::string(9, ' ') + "`D1234567,8:"));
}

TEST_F(BacktickCodesTest, AColourCodeSetsTheColourOfWhatFollows) {
  Prepare(kAnsi);
  door.Feed("`F14:A`A30:B");
  // AttrAt counts from 0, so column 10 of row 5 is cell 9, 4.
  EXPECT_EQ(door.t.screen.AttrAt(9, 4), 14);
  EXPECT_EQ(door.t.screen.AttrAt(10, 4), 30);
}

TEST_F(BacktickCodesTest, ACodeLeftUnfinishedGoesOnInTheNextWrite) {
  Prepare(kAnsi);
  door.Feed("`A1");
  EXPECT_EQ(door.TakeSent(), "");
  door.Feed("4:x");
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("\x1b[1;33mx"));

  door.Feed("`A7");
  // Y is a code letter, but after the second character only argument characters fit. The code is
  // therefore released, with the y in the case it was typed.
  door.Feed("y");
  EXPECT_EQ(door.TakeSent(), "`A7y");
}

TEST_F(BacktickCodesTest, WithBacktickCodesOffTheyAreWrittenAsText) {
  Prepare(kAnsi);
  door.state.text.Codes.BacktickCodes = false;
  // The two backticks also stay two: joining them into one is part of the option.
  door.Feed("`A14:``");
  EXPECT_EQ(door.TakeSent(), "`A14:``");
  EXPECT_EQ(door.state.output.CurrentAttr, 7);
}

TEST_F(BacktickCodesTest, BacktickCodesWorkWithControlCodesOff) {
  Prepare(kAnsi);
  door.state.text.Codes.ControlCodes = false;
  // The octal escape ends after three digits, so the A is a character of its own; a hexadecimal
  // escape would take it in.
  door.Feed("`A14:\006A");
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("\x1b[1;33m\006A"));
}

}  // namespace
}  // namespace tiva

namespace tiva {
namespace {

// What the expander takes for a code and what a prompt stripped for plain
// data leaves out must be the same codes, or a month name would keep a
// colour code, or lose text that is no code.
TEST_F(BacktickCodesTest, TheExpanderAndThePlainDataAgreeOnWhatIsACode) {
  constexpr std::string_view kInputs[] = {
      "`A14:x",       "`a14:x", "`F1:`B2:y", "`H:`l:z", "`Z9:", "`AB:",   "`A1`A2:",     "`D1234567,8:",
      "`X+00000005:", "`:",     "` x",       "`A-1,2:", "a``b", "``A14:", "`A12345678:x"};
  for (const std::string_view input : kInputs) {
    Prepare(kPlain);
    door.Feed(input, false);
    EXPECT_EQ(VisibleBytes(WithoutCodes(input).view()), VisibleBytes(door.TakeSent())) << VisibleBytes(input);
  }
}

}  // namespace
}  // namespace tiva
