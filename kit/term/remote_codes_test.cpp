/*
 * Drives the colour, cursor, clear and repeat operations on a started door and checks both ends of
 * each: the bytes the fake serial link received, and the local screen, cursor and attributes. Most
 * tests walk a table and build a fresh TermDoor per case, so no colour or cursor position carries
 * over. Codes sent straight to the link show only in TakeSent, while text that goes through
 * standard output is also recorded in pipeline.writes. Setup that writes text therefore has to
 * drain both before the operation under test.
 */
#include "kit/term/remote_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/term/term_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_literals;

struct ColourCase {
  std::uint8_t from, to;
  std::string ansi, avatar;
};

// In 0x07 -> 0x1E, intensity comes on (1), yellow is 33 and blue 44, so only the differences are
// sent. 0x0F -> 0x07 has to reset, because intensity is lost, and grey on black then needs nothing
// more. AVATAR takes the whole attribute without the blink bit, then a separate blink code: 0x9C
// goes out as 0x1C followed by 16 02.
TEST(RemoteCodesTest, SendColourSendsTheChangeInTheCallersLanguage) {
  const ColourCase cases[] = {
      {0x07, 0x1E, "\x1b[1;33;44m", "\x16\x01\x1e"},
      {0x0F, 0x07, "\x1b[0m", "\x16\x01\x07"},
      {0x8F, 0x0F, "\x1b[0;1m", "\x16\x01\x0f"},
      {0x07, 0x87, "\x1b[5m", "\x16\x02"},
      {0x0E, 0x8E, "\x1b[5m", "\x16\x02"},
      // Losing blink resets, then restates the colours that differ from grey on black.
      {0x9E, 0x1E, "\x1b[0;1;33;44m", "\x16\x01\x1e"},
      {0x07, 0x9C, "\x1b[1;5;31;44m", "\x16\x01\x1c\x16\x02"},
      {0x17, 0x07, "\x1b[40m", "\x16\x01\x07"},
      {0x1E, 0x1E, "", ""},
  };
  for (const ColourCase& c : cases) {
    for (const Terminal terminal : {Terminal::kAnsi, Terminal::kAvatar}) {
      TermDoor door;
      door.SetTerminal(terminal);
      door.state.output.RemoteAttr = c.from;
      door.state.output.CurrentAttr = c.to;
      // Set beforehand so that the AVATAR check below can see it being cleared.
      door.state.output.InsertMode = true;
      SendColour(door.state);
      const std::string& expected = terminal == Terminal::kAnsi ? c.ansi : c.avatar;
      EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(expected))
          << std::hex << int{c.from} << " -> " << int{c.to};
      EXPECT_EQ(door.state.output.RemoteAttr, c.to);
      if (terminal == Terminal::kAvatar && c.from != c.to) {
        EXPECT_FALSE(door.state.output.InsertMode);
      }
    }
  }
}

// The first call records 0x0E as RemoteAttr, so the second finds no difference to send.
TEST(RemoteCodesTest, SetForegroundTwiceSendsOnce) {
  TermDoor door;
  door.state.output.CurrentAttr = 0x07;
  door.state.output.RemoteAttr = 0x07;
  SetForeground(door.state, 14);
  EXPECT_EQ(door.TakeSent(), "\x1b[1;33m");
  SetForeground(door.state, 14);
  EXPECT_EQ(door.TakeSent(), "");
}

// Foreground 20 on 0x1F keeps background 0x10, takes colour 4 and adds blink 0x80, giving 0x94.
// Background 9 is cut to its low three bits, 1, so 0x8F becomes 0x9F and its blink bit is not
// touched.
TEST(RemoteCodesTest, ColourSettersChangeTheAttribute) {
  struct Case {
    std::uint8_t before;
    void (*op)(DoorState&);
    std::uint8_t after;
    const char* name;
  };
  const Case cases[] = {
      {0x9F, [](DoorState& s) { SetForeground(s, 2); }, 0x12, "fg 2 clears blink"},
      {0x1F, [](DoorState& s) { SetForeground(s, 16 + 4); }, 0x94, "fg 20 blinks"},
      {0x8F, [](DoorState& s) { SetBackground(s, 9); }, 0x9F, "bg keeps blink and intensity"},
      {0x1F, LowIntensity, 0x17, "low"},
      {0x17, HighIntensity, 0x1F, "high"},
  };
  for (const Case& c : cases) {
    TermDoor door;
    door.state.output.CurrentAttr = c.before;
    c.op(door.state);
    EXPECT_EQ(door.state.output.CurrentAttr, c.after) << c.name;
  }
}

// The yellow set on the plain terminal stays unsent, with RemoteAttr still 0x07. Once ANSI is on,
// the background change compares 0x1E with 0x07 and sends both changes together.
TEST(RemoteCodesTest, PlainTerminalGetsNoColourAndKeepsRemoteAttr) {
  TermDoor door;
  door.SetTerminal(Terminal::kPlain);
  door.state.output.CurrentAttr = 0x07;
  door.state.output.RemoteAttr = 0x07;
  SetForeground(door.state, 14);
  EXPECT_EQ(door.TakeSent(), "");
  EXPECT_EQ(door.state.output.RemoteAttr, 0x07);
  door.SetTerminal(Terminal::kAnsi);
  SetBackground(door.state, 1);
  EXPECT_EQ(door.TakeSent(), "\x1b[1;33;44m");
}

// Each pass closes one gate only: first the door has not started, then it has started with the
// remote off. The attribute ends as 0x0E, not 3, because ClearScreen switches to cyan in neither
// state.
TEST(RemoteCodesTest, NothingIsSentBeforeTheDoorStartsOrWithRemoteOff) {
  for (const bool started : {false, true}) {
    TermDoor door;
    door.state.DoorStarted = started;
    door.state.link.RemoteOff = started;  // started but remote off: still local only
    door.state.output.RemoteAttr = 0x07;
    door.state.output.CurrentAttr = 0x07;
    SetForeground(door.state, 14);
    MoveCursor(door.state, 10, 5);
    ClearToEol(door.state);
    ClearScreen(door.state);
    EXPECT_EQ(door.TakeSent(), "") << started;
    EXPECT_TRUE(door.pipeline.writes.empty()) << started;
    EXPECT_EQ(door.state.output.CurrentAttr, 0x0E) << started;
  }
}

// One move with its expected bytes and final cursor. Status page 1 stands for a shown status line,
// which limits the rows to 23; page 10 leaves all 25 in reach.
struct MoveCase {
  int from_column, from_row;
  std::uint8_t to_column, to_row;
  std::uint8_t status_page;
  std::string ansi, avatar;
  int end_column, end_row;
};

// From 10,1 to 40,1 the relative ESC[30C takes five bytes against six for ESC[;40H, so it wins.
// Targets are clamped before the move is chosen: 5,25 to 5,25 under a status line becomes row 23
// and sends two rows up. AVATAR uses a two-byte code for a single step and otherwise an absolute
// move with the row before the column.
TEST(RemoteCodesTest, MoveCursorSendsTheShortestMove) {
  const MoveCase cases[] = {
      {5, 5, 5, 6, 10, "\x1b[1B", "\x16\x04", 5, 6},
      {5, 5, 5, 4, 10, "\x1b[1A", "\x16\x03", 5, 4},
      {5, 5, 6, 5, 10, "\x1b[1C", "\x16\x06", 6, 5},
      {5, 5, 4, 5, 10, "\x1b[1D", "\x16\x05", 4, 5},
      {5, 5, 1, 1, 10, "\x1b[H", "\x16\x08\x01\x01", 1, 1},
      // ESC[5H and ESC[9D are both four bytes: the earlier candidate wins.
      {10, 5, 1, 5, 10, "\x1b[5H", "\x16\x08\x05\x01", 1, 5},
      {10, 1, 40, 1, 10, "\x1b[30C", "\x16\x08\x01\x28", 40, 1},
      {40, 1, 1, 1, 10, "\x1b[H", "\x16\x08\x01\x01", 1, 1},
      {1, 2, 40, 1, 10, "\x1b[;40H", "\x16\x08\x01\x28", 40, 1},
      {10, 1, 40, 3, 10, "\x1b[3;40H", "\x16\x08\x03\x28", 40, 3},
      {10, 20, 10, 2, 10, "\x1b[18A", "\x16\x08\x02\x0a", 10, 2},
      {3, 3, 3, 3, 10, "", "", 3, 3},
      // Rows 24 and 25 belong to the status line while it is shown.
      {1, 1, 1, 24, 1, "\x1b[23H", "\x16\x08\x17\x01", 1, 23},
      {1, 1, 1, 24, 10, "\x1b[24H", "\x16\x08\x18\x01", 1, 24},
      {5, 25, 5, 25, 1, "\x1b[2A", "\x16\x08\x17\x05", 5, 23},
      {50, 5, 200, 200, 10, "\x1b[25;80H", "\x16\x08\x19\x50", 80, 25},
      // There is no column or row 0.
      {5, 5, 0, 0, 10, "\x1b[H", "\x16\x08\x01\x01", 1, 1},
  };
  for (const MoveCase& c : cases) {
    for (const Terminal terminal : {Terminal::kAnsi, Terminal::kAvatar}) {
      TermDoor door;
      door.SetTerminal(terminal);
      door.state.files.ExitInfo.SetStatusPage(c.status_page);
      door.test.screen.GotoXY(c.from_column, c.from_row);
      door.state.output.InsertMode = true;
      MoveCursor(door.state, c.to_column, c.to_row);
      const std::string where = std::to_string(c.from_column) + "," + std::to_string(c.from_row) + " -> " +
                                std::to_string(c.to_column) + "," + std::to_string(c.to_row);
      EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(terminal == Terminal::kAnsi ? c.ansi : c.avatar)) << where;
      EXPECT_EQ(CursorColumn(door.state), c.end_column) << where;
      EXPECT_EQ(CursorRow(door.state), c.end_row) << where;
      // An empty ANSI string marks the case that stays put, where AVATAR sends nothing either.
      const bool moved = !(c.ansi.empty());
      if (terminal == Terminal::kAvatar && moved) {
        EXPECT_FALSE(door.state.output.InsertMode) << where;
      }
    }
  }
}

// A line end returns to column 1, so 5,3 to 7,5 takes two line ends and then six spaces. The
// stopped pass expects the same writes although the cursor never moves, so the steps must be
// counted beforehand; a loop waiting for the cursor to arrive would not end.
TEST(RemoteCodesTest, PlainMoveWritesLineEndsSpacesAndBackspaces) {
  struct Case {
    int from_column, from_row;
    std::uint8_t to_column, to_row;
    std::vector<std::string> writes;
    int end_column, end_row;
  };
  const Case cases[] = {
      {5, 3, 7, 5, {"\r\n", "\r\n", " ", " ", " ", " ", " ", " "}, 7, 5},
      {5, 3, 3, 3, {"\b", "\b"}, 3, 3},
      {5, 3, 8, 3, {" ", " ", " "}, 8, 3},
      // A plain terminal cannot move up: only the column follows.
      {5, 9, 3, 2, {"\b", "\b"}, 3, 9},
      // Already below the last row the status line leaves: no line ends.
      {4, 25, 4, 25, {}, 4, 25},
      {4, 24, 1, 24, {"\b", "\b", "\b"}, 1, 24},
      {5, 3, 0, 3, {"\b", "\b", "\b", "\b"}, 1, 3},
  };
  for (const Case& c : cases) {
    for (const bool stopped : {false, true}) {
      TermDoor door;
      door.SetTerminal(Terminal::kPlain);
      door.state.files.ExitInfo.SetStatusPage(1);
      door.test.screen.GotoXY(c.from_column, c.from_row);
      door.pipeline.stopped = stopped;
      MoveCursor(door.state, c.to_column, c.to_row);
      const std::string where = std::to_string(c.from_column) + "," + std::to_string(c.from_row) + " -> " +
                                std::to_string(c.to_column) + "," + std::to_string(c.to_row) +
                                (stopped ? " stopped" : "");
      EXPECT_EQ(door.pipeline.writes, c.writes) << where;
      if (!stopped) {
        EXPECT_EQ(CursorColumn(door.state), c.end_column) << where;
        EXPECT_EQ(CursorRow(door.state), c.end_row) << where;
        std::string expected_sent;
        for (const std::string& w : c.writes) expected_sent += w;
        EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(expected_sent)) << where;
      }
    }
  }
}

// The plain terminal is expected to get the same bytes as the AVATAR one.
TEST(RemoteCodesTest, ClearScreenBytesPerTerminal) {
  struct Case {
    Terminal terminal;
    std::string sent;
  };
  const Case cases[] = {
      {Terminal::kAnsi, "\x1b[0;36m\x1b[2J\x1b[H"},
      {Terminal::kAvatar, "\x16\x01\x03\x0c"},
      {Terminal::kPlain, "\x16\x01\x03\x0c"},
  };
  for (const Case& c : cases) {
    TermDoor door;
    door.SetTerminal(c.terminal);
    door.state.output.CurrentAttr = 0x1E;
    door.state.output.InsertMode = true;
    door.test.screen.GotoXY(30, 10);
    door.pipeline.Write("junk");
    // Discards the record of the junk, so that what is checked below comes from ClearScreen alone.
    door.pipeline.writes.clear();
    door.TakeSent();
    ClearScreen(door.state);
    // The colon, shown and rubbed out, goes first on both screens.
    EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(":\b \b" + c.sent)) << VisibleBytes(c.sent);
    // The clear codes are missing from the writes because they go to the link directly.
    EXPECT_EQ(door.pipeline.writes, (std::vector<std::string>{"", ":\b \b"}));
    EXPECT_EQ(door.state.output.CurrentAttr, 3);
    EXPECT_EQ(door.state.output.RemoteAttr, 3);
    EXPECT_EQ(door.Row(10), std::string(80, ' '));
    // Zero-based 33,9 is the cell just after the junk, where the colon was shown and rubbed out;
    // attribute 3 there shows that the clear covered it too.
    EXPECT_EQ(door.test.screen.AttrAt(33, 9), 3);
    EXPECT_EQ(CursorColumn(door.state), 1);
    EXPECT_EQ(CursorRow(door.state), 1);
    if (c.terminal != Terminal::kAnsi) {
      EXPECT_FALSE(door.state.output.InsertMode);
    }
  }
}

// Before the start the clear uses CurrentAttr as it is, without the switch to cyan.
TEST(RemoteCodesTest, ClearScreenBeforeStartClearsLocallyWithTheCurrentColour) {
  TermDoor door;
  door.state.DoorStarted = false;
  door.state.output.CurrentAttr = 0x1E;
  door.pipeline.Write("text");
  ClearScreen(door.state);
  EXPECT_EQ(door.Row(1), std::string(80, ' '));
  EXPECT_EQ(door.test.screen.AttrAt(0, 0), 0x1E);
  EXPECT_EQ(door.state.output.CurrentAttr, 0x1E);
}

// A plain terminal is sent spaces only up to column 79 and its cursor rests on column 80: from
// column 75 that is five writes. The local row is blanked through column 80 in every case, even
// when output is stopped, so that part does not depend on the pipeline.
TEST(RemoteCodesTest, ClearToEol) {
  struct Case {
    Terminal terminal;
    int column;
    std::string sent;
    int writes;
  };
  const Case cases[] = {
      {Terminal::kAnsi, 10, "\x1b[K", 0},
      {Terminal::kAvatar, 10, "\x16\x07", 0},
      {Terminal::kPlain, 75, "     ", 5},
      {Terminal::kPlain, 80, "", 0},
  };
  for (const Case& c : cases) {
    for (const bool stopped : {false, true}) {
      TermDoor door;
      door.SetTerminal(c.terminal);
      door.pipeline.Write(std::string(80, 'x'));
      door.state.output.InsertMode = true;
      door.test.screen.GotoXY(c.column, 1);
      door.TakeSent();
      door.pipeline.writes.clear();
      door.pipeline.stopped = stopped;
      ClearToEol(door.state);
      const std::string where = VisibleBytes(c.sent) + (stopped ? " stopped" : "");
      EXPECT_EQ(door.pipeline.writes.size(), static_cast<std::size_t>(c.writes)) << where;
      EXPECT_EQ(door.Row(1), std::string(c.column - 1, 'x') + std::string(81 - c.column, ' ')) << where;
      // Stopped output drops the plain terminal's spaces, so neither its sent bytes nor its cursor
      // would match.
      if (stopped) continue;
      EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(c.sent)) << where;
      if (c.terminal == Terminal::kPlain) {
        EXPECT_EQ(CursorColumn(door.state), 80) << where;
      }
      if (c.terminal == Terminal::kAvatar) {
        EXPECT_FALSE(door.state.output.InsertMode);
      }
    }
  }
}

// The AVATAR code is three bytes, 19, the character and the count (40 is 0x28), so it saves
// nothing below three characters.
TEST(RemoteCodesTest, RepeatOut) {
  struct Case {
    Terminal terminal;
    std::uint8_t count;
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {Terminal::kAvatar, 2, {"-", "-"}},
      {Terminal::kAvatar, 40, {"\x19-\x28"}},
      {Terminal::kAvatar, 3, {"\x19-\x03"}},
      {Terminal::kAnsi, 3, {"-", "-", "-"}},
      {Terminal::kAvatar, 0, {}},
  };
  for (const Case& c : cases) {
    TermDoor door;
    door.SetTerminal(c.terminal);
    RepeatOut(door.state, '-', c.count);
    EXPECT_EQ(door.pipeline.writes, c.writes) << int{c.count};
    std::string sent;
    for (const std::string& w : c.writes) sent += w;
    // The repeat code reaches the caller unchanged and is repeated locally.
    EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(sent)) << int{c.count};
    // The cells after the run are still zero characters, not spaces, because this screen was never
    // cleared.
    EXPECT_EQ(door.Row(1), std::string(c.count, '-') + std::string(80 - c.count, '\0')) << int{c.count};
  }
}

}  // namespace
}  // namespace tiva
