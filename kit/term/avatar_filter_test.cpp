/*
 * Drives the AVATAR output stage through a test door and checks what the caller is sent, what the
 * local screen shows and what state remains. Most cases are tables of input and expectation that
 * go through RunBoth, which plays the same bytes once in one write and once byte by byte on two
 * doors and requires equal outcomes. That makes each such case also a test that a code survives
 * being split between writes. The remaining tests call the filter or the cell operations directly,
 * or write to the pipeline themselves.
 */
#include "kit/term/avatar_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/term/term_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_literals;

// Everything a code can change, so that a whole write and a byte-by-byte
// feed can be compared.
struct Outcome {
  std::string sent;
  std::vector<std::uint8_t> cells;
  std::uint8_t current_attr, remote_attr;
  // Counted from 1, as WhereX and WhereY give them, whereas PutCell, CharAt and AttrAt count from
  // 0.
  int column, row;
  bool insert_mode;
  // Compares member by member, so a field added here is checked by RunBoth without further work.
  bool operator==(const Outcome&) const = default;
};

using DoorSetup = std::function<void(TermDoor&)>;

// Fills row r (1-based) with the letter 'A' + r - 1, without sending.
void FillRows(TermDoor& door) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      // Cells are put straight on the screen, so the cursor and the output state stay as they
      // were; the last of the 25 rows gets 'Y'.
      door.test.screen.PutCell(column, row, static_cast<std::uint8_t>('A' + row), 0x07);
    }
  }
}

Outcome Run(const DoorSetup& setup, std::string_view input, bool byte_by_byte, TermDoor& door) {
  door.SetTerminal(Terminal::kAvatar);
  // Many tests pass {} as setup, and calling an empty std::function would throw.
  if (setup) setup(door);
  // Takes away whatever the preparation sent, so that Outcome::sent holds only what the input
  // caused.
  door.TakeSent();
  door.Feed(input, byte_by_byte);
  const auto cells = door.test.screen.Cells();
  return {door.TakeSent(),
          std::vector<std::uint8_t>(cells.begin(), cells.end()),
          door.state.output.CurrentAttr,
          door.state.output.RemoteAttr,
          door.test.screen.WhereX(),
          door.test.screen.WhereY(),
          door.state.output.InsertMode};
}

// Runs `input` once whole and once a byte per write; both must agree.
// Leaves the whole run in `door` for further checks.
Outcome RunBoth(const DoorSetup& setup, std::string_view input, TermDoor& door) {
  // The split run needs a door of its own: state left by one run would change the other. For the
  // same reason `door` should come in unused.
  TermDoor bytewise;
  const Outcome split = Run(setup, input, true, bytewise);
  Outcome whole = Run(setup, input, false, door);
  EXPECT_TRUE(whole == split) << VisibleBytes(input);
  return whole;
}

TEST(AvatarFilterTest, PassesOrdinaryTextAndUnknownCtrlVPairs) {
  struct Case {
    std::string input, passed;
  };
  // Escapes are octal where a hex digit follows: "\x1eab" would be read as one long hex escape.
  // Literals holding a zero byte need the s suffix, or they would end there. The last two inputs
  // stop inside a code, so nothing may come out yet: \x19 still lacks its character and count, and
  // the pattern of length 2 has only one byte.
  const Case cases[] = {
      {"abc", "abc"},           {"\x16\x0f", "\x16\x0f"}, {"\x16\x00x"s, "\x16\x00x"s},
      {"\x16\x1a", "\x16\x1a"}, {"\x16\x01\036ab", "ab"}, {"\x19", ""},
      {"\x16\x19\002a", ""},
  };
  for (const Case& c : cases) {
    TermDoor door;
    std::string passed;
    // What the filter returns is only the text for the next stage. A completed code returns
    // nothing here, so "\x16\x01\036ab" leaves just "ab".
    for (const char ch : c.input) passed += AvatarFilter(door.state, static_cast<std::uint8_t>(ch)).str();
    EXPECT_EQ(VisibleBytes(passed), VisibleBytes(c.passed)) << VisibleBytes(c.input);
  }
}

TEST(AvatarFilterTest, CodesReachTheCallerAsReceived) {
  struct Case {
    std::string input, sent;
  };
  // The form feed is the one code here that grows on its way: the caller first gets the code
  // setting attribute 3, then the clear. A repeat count of zero sends nothing at all.
  const Case cases[] = {
      {"\x19x\x05", "\x19x\x05"},
      {"\x16\x0f", "\x16\x0f"},
      {"\x0c", "\x16\x01\x03\x0c"},
      {"\x16\x01\x9e", "\x16\x01\x9e"},
      {"\x16\x08\x05\x0a", "\x16\x08\x05\x0a"},
      {"\x16\x0a\x01\x05\x01\x02\x50", "\x16\x0a\x01\x05\x01\x02\x50"},  // inverted: still sent
      {"\x16\x0c\x9f\x02\x03", "\x16\x0c\x9f\x02\x03"},
      {"\x16\x0d\x1f#\x02\x03", "\x16\x0d\x1f#\x02\x03"},
      // The repeat pattern itself is not sent; its repetitions are.
      {"\x16\x19\003abc\x02", "abcabc"},
      {"\x16\x19\003abc\x00"s, ""},
  };
  for (const Case& c : cases) {
    TermDoor door;
    const Outcome outcome = RunBoth({}, c.input, door);
    EXPECT_EQ(VisibleBytes(outcome.sent), VisibleBytes(c.sent)) << VisibleBytes(c.input);
  }
}

TEST(AvatarFilterTest, LocalActions) {
  struct Case {
    std::string input;
    std::function<void(TermDoor&, const Outcome&)> check;
  };
  // Cells never written read as '\0', while cleared cells read as spaces, so a '\0' right after
  // the text shows where writing stopped.
  const Case cases[] = {
      {"\x19x\x05", [](TermDoor& d, const Outcome&) { EXPECT_EQ(d.Row(1).substr(0, 6), "xxxxx"s + '\0'); }},
      {"\x16\x0f", [](TermDoor& d, const Outcome&) { EXPECT_EQ(d.Row(1).substr(0, 2), "\x16\x0f"); }},
      {"ab\x0c",
       [](TermDoor& d, const Outcome& o) {
         EXPECT_EQ(d.Row(1), std::string(80, ' '));
         EXPECT_EQ(o.current_attr, 3);
         EXPECT_EQ(o.remote_attr, 3);
         EXPECT_EQ(o.column, 1);
       }},
      {"\x16\x01\x9e",
       [](TermDoor&, const Outcome& o) {
         // The colour code drops the blink bit: 0x9E & 0x7F is 0x1E. The caller is nevertheless
         // sent 0x9E unchanged.
         EXPECT_EQ(o.current_attr, 0x1E);
         EXPECT_EQ(o.remote_attr, 0x1E);
       }},
      {"\x16\x01\x1e\x16\x02",
       [](TermDoor&, const Outcome& o) {
         // Ctrl-V 2 adds blink to the attribute in use: 0x1E | 0x80 is 0x9E.
         EXPECT_EQ(o.current_attr, 0x9E);
         EXPECT_EQ(o.remote_attr, 0x9E);
       }},
      {"\x16\x08\x05\x0a",
       [](TermDoor&, const Outcome& o) {
         // The position code carries the row first, then the column.
         EXPECT_EQ(o.column, 10);
         EXPECT_EQ(o.row, 5);
       }},
      {"\x16\x08\x05\x0a\x16\x03\x16\x06\x16\x06",
       [](TermDoor&, const Outcome& o) {
         // From column 10, row 5: code 3 goes up one row, and code 6 twice goes right two columns.
         EXPECT_EQ(o.column, 12);
         EXPECT_EQ(o.row, 4);
       }},
      {"\x16\x08\x05\x0a\x16\x04\x16\x05",
       [](TermDoor&, const Outcome& o) {
         // From the same place, code 4 goes down one row and code 5 goes left one column.
         EXPECT_EQ(o.column, 9);
         EXPECT_EQ(o.row, 6);
       }},
      {"\x16\x05\x16\x03",  // at the home position neither move leaves the window
       [](TermDoor&, const Outcome& o) {
         EXPECT_EQ(o.column, 1);
         EXPECT_EQ(o.row, 1);
       }},
      {"abcdef\x16\x08\x01\x03\x16\x07",
       [](TermDoor& d, const Outcome&) { EXPECT_EQ(d.Row(1), "ab" + std::string(78, ' ')); }},
      {"abcdef\x16\x08\x01\x02\x16\x0e",
       [](TermDoor& d, const Outcome& o) {
         // The cursor stands on 'b', which is removed; "cdef" moves left and the unwritten cell
         // after it follows. Only column 80 is filled with a space.
         EXPECT_EQ(d.Row(1).substr(0, 6), "acdef"s + '\0');
         EXPECT_EQ(d.Row(1)[79], ' ');
         EXPECT_EQ(o.column, 2);
       }},
      {"\x16\x09", [](TermDoor&, const Outcome& o) { EXPECT_TRUE(o.insert_mode); }},
      {"\x16\x09\x19x\x03",  // repeating a character keeps insert mode
       [](TermDoor&, const Outcome& o) { EXPECT_TRUE(o.insert_mode); }},
      {"\x16\x09\x16\x06",  // any other command ends it
       [](TermDoor&, const Outcome& o) { EXPECT_FALSE(o.insert_mode); }},
      {"\x16\x19\003abc\x02", [](TermDoor& d, const Outcome&) { EXPECT_EQ(d.Row(1).substr(0, 7), "abcabc"s + '\0'); }},
  };
  for (const Case& c : cases) {
    TermDoor door;
    const Outcome outcome = RunBoth({}, c.input, door);
    SCOPED_TRACE(VisibleBytes(c.input));
    c.check(door, outcome);
  }
}

TEST(AvatarFilterTest, CodeSplitAcrossWritesIsCompleted) {
  TermDoor door;
  door.SetTerminal(Terminal::kAvatar);
  // The write ends before the attribute byte. The two bytes read so far must wait in the door
  // state, and the caller may see only the x.
  door.pipeline.Write("x\x16\x01");
  EXPECT_EQ(door.TakeSent(), "x");
  door.pipeline.Write("\036y");
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("\x16\x01\036y"));
  EXPECT_EQ(door.state.output.CurrentAttr, 0x1E);
  // Column index 1 is the y, the first character shown after the code took effect.
  EXPECT_EQ(door.test.screen.AttrAt(1, 0), 0x1E);
}

TEST(AvatarFilterTest, LongestRepeatPatternCompletes) {
  // 255 pattern bytes make a 259-byte code, longer than a text holds.
  for (const std::size_t length : {std::size_t{252}, std::size_t{255}}) {
    // A code is the pattern plus four bytes: two to introduce it, the length and the count. So 252
    // gives 256 bytes and 255 gives 259.
    const std::string pattern(length, 'a');
    const std::string code = "\x16\x19"s + static_cast<char>(length) + pattern + "\x01";
    TermDoor door;
    const Outcome outcome = RunBoth({}, code + "Z", door);
    // The Z shows that the filter returned to ordinary text after the count byte instead of taking
    // one more byte into the code.
    EXPECT_EQ(outcome.sent, pattern + "Z") << length;
    EXPECT_TRUE(door.state.output.LocalEmulation.AvatarSeq.empty()) << length;
  }
}

TEST(AvatarFilterTest, RepeatPatternInsideARepeatedPatternIsText) {
  // Expanded, the inner code would show nine x per repetition.
  const std::string inner = "\x16\x19\x01x\x09";
  // The length byte 5 must match the size of `inner`: two introducing bytes, length, x and count.
  const std::string outer = "\x16\x19\x05" + inner + "\x02";
  TermDoor door;
  const Outcome outcome = RunBoth({}, outer, door);
  EXPECT_EQ(VisibleBytes(outcome.sent), VisibleBytes(inner + inner));
  // If the flag stayed set, the write below would pass as text instead of giving nine x.
  EXPECT_FALSE(door.state.output.LocalEmulation.repeating_pattern);
  // Outside a repetition the same code is expanded again.
  door.pipeline.Write(inner);
  EXPECT_EQ(door.TakeSent(), std::string(9, 'x'));
}

TEST(AvatarFilterTest, ScrollArea) {
  struct Case {
    std::string code;
    std::uint8_t status_page;
    // Expected first character of rows 1..6 in columns 3 and 11.
    std::string column3, column11;
  };
  // The bytes after the command are lines, top, left, bottom, right. In the first case rows 2 to 4
  // move up by one in columns 3 to 10: C and D rise, row 4 goes blank, and column 11 lies just
  // outside. A line count of zero blanks the whole rectangle, as does one larger than its height.
  const Case cases[] = {
      {"\x16\x0a\x01\x02\x03\x04\x0a", 10, "ACD EF", "ABCDEF"},
      {"\x16\x0b\x02\x02\x03\x05\x0a", 10, "A  BCF", "ABCDEF"},
      {"\x16\x0a\x00\x02\x03\x04\x0a"s, 10, "A   EF", "ABCDEF"},
      {"\x16\x0a\x09\x02\x03\x04\x0a", 10, "A   EF", "ABCDEF"},  // more lines than rows
      // A zero corner is 1.
      {"\x16\x0a\x01\x00\x00\x00\x0b"s, 10, " BCDEF", " BCDEF"},
      {"\x16\x0a\x01\x05\x01\x02\x50", 10, "ABCDEF", "ABCDEF"},  // top below bottom
      {"\x16\x0a\x01\x02\x0b\x04\x03", 10, "ABCDEF", "ABCDEF"},  // left of left
  };
  for (const Case& c : cases) {
    TermDoor door;
    const DoorSetup setup = [&c](TermDoor& d) {
      FillRows(d);
      d.state.files.ExitInfo.SetStatusPage(c.status_page);
      // Parks the cursor away from the corner, so that a scroll which moved it and failed to put
      // it back would be noticed.
      d.test.screen.GotoXY(40, 12);
    };
    const Outcome outcome = RunBoth(setup, c.code, door);
    std::string column3, column11;
    for (int row = 0; row < 6; ++row) {
      column3 += static_cast<char>(door.test.screen.CharAt(2, row));
      column11 += static_cast<char>(door.test.screen.CharAt(10, row));
    }
    EXPECT_EQ(column3, c.column3) << VisibleBytes(c.code);
    EXPECT_EQ(column11, c.column11) << VisibleBytes(c.code);
    EXPECT_EQ(outcome.column, 40) << VisibleBytes(c.code);
    EXPECT_EQ(outcome.row, 12) << VisibleBytes(c.code);
    EXPECT_EQ(door.test.screen.Window(), TextWindow{}) << VisibleBytes(c.code);
    EXPECT_EQ(outcome.sent, c.code);
  }
}

TEST(AvatarFilterTest, ScrollAreaStopsAboveTheStatusLine) {
  TermDoor door;
  const DoorSetup setup = [](TermDoor& d) {
    FillRows(d);
    d.state.files.ExitInfo.SetStatusPage(1);
  };
  // Asks for rows 20 to 25, but with this status page the area ends at row 23. Row 22 therefore
  // takes the W of row 23, row 23 goes blank and row 24 keeps its X.
  RunBoth(setup, "\x16\x0a\x01\x14\x01\x19\x50", door);
  EXPECT_EQ(door.Row(22), std::string(80, 'W'));
  EXPECT_EQ(door.Row(23), std::string(80, ' '));
  EXPECT_EQ(door.Row(24), std::string(80, 'X'));
}

TEST(AvatarFilterTest, FillAndClearArea) {
  struct Case {
    int column, row;
    std::uint8_t status_page;
    std::string code;
    std::uint8_t ch, attr;
    int first_column, last_column, first_row, last_row;  // 0 rows: nothing filled
  };
  // The area starts at the cursor, and the code gives rows before columns. From column 78, five
  // columns would end at 82, so filling stops at 79; from 76 they end exactly at 80 and all are
  // filled. A start already beyond the limit, such as column 80 with the limit at 79, fills
  // nothing.
  const Case cases[] = {
      {5, 2, 10, "\x16\x0d\x1f#\x02\x03", '#', 0x1F, 5, 7, 2, 3},
      // Past the right edge the area stops at column 79; fitting, at 80.
      {78, 2, 10, "\x16\x0d\x1f#\x02\x05", '#', 0x1F, 78, 79, 2, 3},
      {76, 2, 10, "\x16\x0d\x1f#\x02\x05", '#', 0x1F, 76, 80, 2, 3},
      {80, 2, 10, "\x16\x0d\x1f#\x02\x05", '#', 0x1F, 0, 0, 0, 0},
      // Past the bottom: row 24 without the status line, row 22 with it.
      {1, 23, 10, "\x16\x0d\x1f#\x05\x01", '#', 0x1F, 1, 1, 23, 24},
      {1, 25, 10, "\x16\x0d\x1f#\x03\x01", '#', 0x1F, 0, 0, 0, 0},
      {1, 20, 1, "\x16\x0d\x1f#\x05\x01", '#', 0x1F, 1, 1, 20, 22},
      {1, 24, 1, "\x16\x0d\x1f#\x05\x01", '#', 0x1F, 0, 0, 0, 0},
      {1, 25, 1, "\x16\x0d\x1f#\xff\xff", '#', 0x1F, 0, 0, 0, 0},
      {3, 3, 10, "\x16\x0d\x1f#\x00\x04"s, '#', 0x1F, 0, 0, 0, 0},
      {3, 3, 10, "\x16\x0d\x9f#\x01\x01", '#', 0x9F, 3, 3, 3, 3},
      // Clearing drops blink from the attribute.
      {3, 3, 10, "\x16\x0c\x9f\x02\x02", ' ', 0x1F, 3, 4, 3, 4},
  };
  for (const Case& c : cases) {
    TermDoor door;
    const DoorSetup setup = [&c](TermDoor& d) {
      FillRows(d);
      d.state.files.ExitInfo.SetStatusPage(c.status_page);
      d.test.screen.GotoXY(c.column, c.row);
    };
    const Outcome outcome = RunBoth(setup, c.code, door);
    SCOPED_TRACE(VisibleBytes(c.code) + " at " + std::to_string(c.column) + "," + std::to_string(c.row));
    // Holds for the cases that fill nothing too: the attribute is set even when no cell is
    // written.
    EXPECT_EQ(outcome.current_attr, c.attr);
    EXPECT_EQ(outcome.remote_attr, c.attr);
    EXPECT_EQ(outcome.column, c.column);
    EXPECT_EQ(outcome.row, c.row);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const bool inside = c.first_row > 0 && row >= c.first_row && row <= c.last_row && column >= c.first_column &&
                            column <= c.last_column;
        const std::uint8_t ch = door.test.screen.CharAt(column - 1, row - 1);
        const std::uint8_t attr = door.test.screen.AttrAt(column - 1, row - 1);
        if (inside) {
          // ASSERT leaves the test at the first wrong cell; EXPECT could report up to 2000 cells
          // for one mistake.
          ASSERT_EQ(ch, c.ch) << column << "," << row;
          ASSERT_EQ(attr, c.attr) << column << "," << row;
        } else {
          ASSERT_EQ(ch, 'A' + row - 1) << column << "," << row;
          ASSERT_EQ(attr, 0x07) << column << "," << row;
        }
      }
    }
  }
}

TEST(AvatarFilterTest, CellOperationsStayOnTheRow) {
  TermDoor door;
  FillRows(door);
  for (int column = 0; column < kScreenColumns; ++column) {
    door.test.screen.PutCell(column, 0, static_cast<std::uint8_t>('0' + column % 10), 0x07);
  }
  // Differs from the 0x07 of the row, so the blank's attribute shows where it was taken from.
  door.state.output.RemoteAttr = 0x4F;
  door.test.screen.GotoXY(80, 1);
  DeleteCell(door.state);
  EXPECT_EQ(door.test.screen.CharAt(79, 0), ' ');
  EXPECT_EQ(door.test.screen.AttrAt(79, 0), 0x4F);
  door.test.screen.GotoXY(1, 1);
  InsertCell(door.state);
  // The cell under the cursor is copied to the right but not blanked, so "012" becomes "0012".
  EXPECT_EQ(door.Row(1).substr(0, 4), "0012");
  EXPECT_EQ(door.Row(1)[79], '8');  // the blank from before went off the end
  // The cell pushed off the end of row 1 must not wrap into row 2.
  EXPECT_EQ(door.Row(2), std::string(80, 'B'));
}

}  // namespace
}  // namespace tiva
