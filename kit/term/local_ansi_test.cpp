#include "kit/term/local_ansi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "kit/term/term_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_literals;

// Feeds `input` straight to LocalChar, whole or split into one-byte calls
// with a fresh door each time; both must leave the same screen.
struct Local {
  TermDoor door;
  explicit Local(std::string_view input, std::uint8_t attr = 0x07) {
    door.state.output.CurrentAttr = attr;
    door.state.output.RemoteAttr = attr;
    for (const char c : input) LocalChar(door.state, static_cast<std::uint8_t>(c));
  }
  std::string Row(int row) const { return door.Row(row); }
  int X() const { return door.test.screen.WhereX(); }
  int Y() const { return door.test.screen.WhereY(); }
};

// The same input through the output path, whole and a byte per write.
void ExpectSameSplit(std::string_view input, std::uint8_t attr) {
  TermDoor whole, split;
  for (TermDoor* d : {&whole, &split}) {
    d->state.output.CurrentAttr = attr;
    d->state.output.RemoteAttr = attr;
    d->state.output.AnsiOn = false;  // no AVATAR codes in play: LocalChar only
  }
  whole.Feed(input, false);
  split.Feed(input, true);
  const auto a = whole.test.screen.Cells();
  const auto b = split.test.screen.Cells();
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << VisibleBytes(input);
  EXPECT_EQ(whole.state.output.CurrentAttr, split.state.output.CurrentAttr) << VisibleBytes(input);
  EXPECT_EQ(whole.test.screen.WhereX(), split.test.screen.WhereX()) << VisibleBytes(input);
  EXPECT_EQ(whole.test.screen.WhereY(), split.test.screen.WhereY()) << VisibleBytes(input);
  // The caller gets every byte as it was written.
  EXPECT_EQ(whole.TakeSent(), std::string(input)) << VisibleBytes(input);
}

TEST(LocalAnsiTest, Attributes) {
  struct Case {
    std::string input;
    std::uint8_t before, after;
  };
  // Parameters apply from left to right, each to the result of the one before. From 0x07,
  // "1;33;44" goes through 0x0F and 0x0E to 0x1E; "5;;32" goes through 0x87, is reset to 0x07 by
  // the empty parameter, and ends at 0x02.
  const Case cases[] = {
      {"\x1b[1;33;44m", 0x07, 0x1E},  {"\x1b[m", 0x9E, 0x07},   {"\x1b[0m", 0x9E, 0x07},
      {"\x1b[1m\x1b[2m", 0x07, 0x07}, {"\x1b[22m", 0x0F, 0x07}, {"\x1b[4m", 0xCF, 0x41},  // underline shows as blue
      {"\x1b[5m", 0x07, 0x87},        {"\x1b[7m", 0x1E, 0x70},  {"\x1b[8m", 0x1E, 0x00},  // concealed: black on black
      {"\x1b[24m", 0xCE, 0x47},       {"\x1b[27m", 0x1E, 0x07}, {"\x1b[31m", 0x9F, 0x9C},
      {"\x1b[37;40m", 0x9C, 0x8F},    {"\x1b[46m", 0x8F, 0xBF}, {"\x1b[38;49;99m", 0x1E, 0x1E},
      {"\x1b[5;;32m", 0x07, 0x02},  // an empty parameter is 0, a reset
  };
  for (const Case& c : cases) {
    const Local local(c.input, c.before);
    EXPECT_EQ(int{local.door.state.output.CurrentAttr}, int{c.after}) << VisibleBytes(c.input);
    EXPECT_EQ(int{local.door.state.output.RemoteAttr}, int{c.after}) << VisibleBytes(c.input);
    // An untouched row proves that the sequence was consumed and none of its bytes were printed.
    EXPECT_EQ(local.Row(1), std::string(80, '\0')) << VisibleBytes(c.input);
    ExpectSameSplit(c.input, c.before);
  }
}

TEST(LocalAnsiTest, Sgr25TakesTheForegroundTheCallerShows) {
  TermDoor door;
  // The two attributes differ so the source of each half shows: background 0x70 comes from
  // CurrentAttr, foreground 0x0C from RemoteAttr, and the blink bit of 0xF3 is dropped.
  door.state.output.RemoteAttr = 0x1C;
  door.state.output.CurrentAttr = 0xF3;
  // The s suffix matters: looping over a bare literal would also feed its terminating NUL, which
  // LocalChar prints once the sequence has ended.
  for (const char c : "\x1b[25m"s) LocalChar(door.state, static_cast<std::uint8_t>(c));
  EXPECT_EQ(door.state.output.CurrentAttr, 0x7C);
}

TEST(LocalAnsiTest, CursorMoves) {
  struct Case {
    std::string input;
    int column, row;
  };
  // Limits are tried from both sides: from column 10, 9 left reaches column 1 but 10 left is
  // refused, not clamped. Reused parameters repeat the move, so "2B" and two bare finals go from
  // row 1 to 3, 5 and 7. Those escapes are octal because "\x1bB" would take the B as another hex
  // digit.
  const Case cases[] = {
      {"\x1b[5;10H", 10, 5},
      {"\x1b[5;10f", 10, 5},
      {"\x1b[5;10H\x1b[H", 1, 1},
      {"\x1b[0;0H", 1, 1},
      {"\x1b[;7H", 7, 1},
      {"\x1b[99;99H", 1, 1},  // outside the window: stays
      {"\x1b[5;10H\x1b[2A", 10, 3},
      {"\x1b[5;10H\x1b[A", 10, 4},
      {"\x1b[5;10H\x1b[5A", 10, 5},  // would leave the window
      {"\x1b[5;10H\x1b[3B", 10, 8},
      {"\x1b[5;10H\x1b[30B", 10, 5},
      {"\x1b[5;10H\x1b[C", 11, 5},
      {"\x1b[5;10H\x1b[71C", 10, 5},
      {"\x1b[5;10H\x1b[9D", 1, 5},
      {"\x1b[5;10H\x1b[10D", 10, 5},
      {"\x1b[5;10H\x1b[s\x1b[H\x1b[u", 10, 5},
      {"\x1b[u", 1, 1},  // nothing saved yet
      // A final straight after Escape reuses the last parameters.
      {"\x1b[2B\033B\033B", 1, 7},
      {"ab\x1b[s\x1b[3B\x1bu", 3, 1},
  };
  for (const Case& c : cases) {
    const Local local(c.input);
    EXPECT_EQ(local.X(), c.column) << VisibleBytes(c.input);
    EXPECT_EQ(local.Y(), c.row) << VisibleBytes(c.input);
    ExpectSameSplit(c.input, 0x07);
  }
}

TEST(LocalAnsiTest, Clearing) {
  struct Case {
    std::string input;
    std::string row1, row2;
  };
  const std::string full = std::string(80, 'x');
  // For L, an explicit 0 differs from no parameter: "[L" inserts one line, "[0L" none, since the
  // default of 1 applies just when param_index is 0. K ignores its parameter, so "[2K" also clears
  // from column 75 on and keeps the first 74 cells.
  const Case cases[] = {
      {"\x1b[2J", std::string(80, ' '), std::string(80, ' ')},
      {"\x1b[J", full, full},
      {"\x1b[1J", full, full},
      {"\x1b[0J", full, full},
      {"\x1b[1;75H\x1b[K", std::string(74, 'x') + std::string(6, ' '), full},
      {"\x1b[1;75H\x1b[2K", std::string(74, 'x') + std::string(6, ' '), full},
      {"\x1b[H\x1b[L", std::string(80, ' '), full},
      {"\x1b[H\x1b[2L", std::string(80, ' '), std::string(80, ' ')},
      {"\x1b[H\x1b[0L", full, full},
      {"\x1b[H\x1b[2M", full, std::string(80, '\0')},  // rows 3 and 4 move up
  };
  for (const Case& c : cases) {
    // Three full rows leave row 4 fresh, so deleting two lines at the top brings an 'x' row into
    // row 1 and '\0' cells into row 2.
    const std::string input = full + full + full + c.input;
    const Local local(input);
    EXPECT_EQ(local.Row(1), c.row1) << VisibleBytes(c.input);
    EXPECT_EQ(local.Row(2), c.row2) << VisibleBytes(c.input);
    ExpectSameSplit(input, 0x07);
  }
}

TEST(LocalAnsiTest, ClearHomesTheCursor) {
  // The text first moves the cursor to column 4. Dispatch does no move of its own for J, so the
  // homing has to come from ClearWindow.
  const Local local("abc\x1b[2J");
  EXPECT_EQ(local.X(), 1);
  EXPECT_EQ(local.Y(), 1);
}

TEST(LocalAnsiTest, WhatIsPrinted) {
  struct Case {
    std::string input, row1;
  };
  // The limit is tested before each digit is added: 25 accepts a 5 to make 255, but a 6 abandons
  // the sequence. That digit is swallowed, and the final after it prints as text.
  const Case cases[] = {
      {"ab\x1b[6ncd", "abcd"}, {"a\x1b[?7hb", "a7hb"},   // "?" ends the sequence; the rest is text
      {"a\x1b[300Ab", "aAb"},                            // too big: abandoned at the third digit
      {"a\x1b[255Cb", "ab"},                             // 255 still fits (and does not move)
      {"a\x1b[256Cb", "aCb"},  {"a\x1b\x1b[1mb", "ab"},  // a second Escape starts over
      {"a\033xb", "ab"},                                 // an unknown final is swallowed
      {"a\r\nb", "a"},
  };
  for (const Case& c : cases) {
    const Local local(c.input);
    // Comparing one cell beyond the expected text catches anything printed after it.
    EXPECT_EQ(local.Row(1).substr(0, c.row1.size() + 1), c.row1 + '\0') << VisibleBytes(c.input);
    ExpectSameSplit(c.input, 0x07);
  }
}

TEST(LocalAnsiTest, ParametersPastTheHundredthAreNotKept) {
  std::string input = "\x1b[";
  for (int i = 0; i < 150; ++i) input += "1;";
  input += "2m";  // the 151st parameter is read but not applied
  const Local local(input);
  EXPECT_EQ(local.door.state.output.CurrentAttr, 0x0F);
  EXPECT_EQ(local.door.state.output.LocalEmulation.ansi_parser.ParamIndex(), kAnsiParamCount + 1);
  ExpectSameSplit(input, 0x07);

  std::string semicolons = "\x1b[" + std::string(300, ';') + "33m";
  const Local many(semicolons);
  EXPECT_EQ(many.door.state.output.CurrentAttr, 0x07);
  EXPECT_EQ(many.Row(1), std::string(80, '\0'));
}

TEST(LocalAnsiTest, SequenceSplitAcrossWrites) {
  TermDoor door;
  // The cuts fall inside the numbers, so 33 and 44 each have to be built from digits that arrive
  // in different writes.
  door.pipeline.Write("\x1b[1;3");
  door.pipeline.Write("3;4");
  door.pipeline.Write("4mZ");
  EXPECT_EQ(door.state.output.CurrentAttr, 0x1E);
  EXPECT_EQ(door.test.screen.CharAt(0, 0), 'Z');
  EXPECT_EQ(door.test.screen.AttrAt(0, 0), 0x1E);
}

TEST(LocalAnsiTest, InsertModeShiftsTheLineForShownCharactersOnly) {
  TermDoor door;
  for (const char c : "abcdef"s) LocalChar(door.state, static_cast<std::uint8_t>(c));
  // Puts the cursor on 'b', so the new cell opens there and "bcdef" moves right by one.
  door.test.screen.GotoXY(2, 1);
  door.state.output.InsertMode = true;
  LocalChar(door.state, 'X');
  EXPECT_EQ(door.Row(1).substr(0, 8), "aXbcdef"s + '\0');
  // Bell, backspace, line feed and carriage return; a cell opened for the bell at column 3 would
  // already shift the row.
  for (const std::uint8_t control : {7, 8, 10, 13}) LocalChar(door.state, control);
  EXPECT_EQ(door.Row(1).substr(0, 8), "aXbcdef"s + '\0');
  EXPECT_EQ(door.Row(2), std::string(80, '\0'));
}

TEST(LocalAnsiTest, InsertModeOpensACellForEachShownCharacterOfARun) {
  const std::string input = "XY\x1b[1mZ\x07\b";
  for (const bool byte_by_byte : {false, true}) {
    TermDoor door;
    LocalText(door.state, "abcdef");
    door.test.screen.GotoXY(2, 1);
    door.state.output.InsertMode = true;
    if (byte_by_byte) {
      for (const char c : input) LocalChar(door.state, static_cast<std::uint8_t>(c));
    } else {
      LocalText(door.state, input);
    }
    EXPECT_EQ(door.Row(1).substr(0, 10), "aXYZbcdef"s + '\0') << byte_by_byte;
    EXPECT_EQ(door.test.screen.AttrAt(3, 0), 0x0F) << byte_by_byte;
    EXPECT_EQ(door.test.screen.WhereX(), 4) << byte_by_byte;
  }
}

}  // namespace
}  // namespace tiva
