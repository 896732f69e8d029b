#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/control_chars.h"
#include "platform/cp437.h"
#include "platform/testing/terminal_model.h"

namespace tiva {
namespace {

struct TestScreen {
  std::array<std::uint8_t, kScreenBytes> bytes{};
  Screen screen{bytes};
  void Fill(std::uint8_t ch, std::uint8_t attr) {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) screen.PutCell(column, row, ch, attr);
    }
  }
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Every ESC in the output must start one of the sequences the renderer
// emits, and no other control byte may appear at all.
void ExpectOnlyOwnSequences(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == kEscape) {
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ('[', out[i + 1]) << "at " << i;
      std::size_t j = i + 2;
      auto in_parameters = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == ';' || c == '?'; };
      while (j < out.size() && in_parameters(out[j])) ++j;
      ASSERT_LT(j, out.size());
      EXPECT_NE(std::string("HJmhl").find(out[j]), std::string::npos) << "final " << out[j];
      i = j;
    } else {
      EXPECT_FALSE(byte < 0x20 || byte == kDel) << "control byte " << int(byte) << " at " << i;
    }
  }
}

TEST(ScreenRendererTest, FirstRenderDrawsEverything) {
  TestScreen t;
  t.Fill('A', 0x07);
  ScreenRenderer renderer;
  const std::string out = renderer.Render(t.screen);
  EXPECT_EQ(0u, out.find("\x1b[0m\x1b[H\x1b[2J"));
  EXPECT_EQ(2000u, Count(out, "A"));
  EXPECT_EQ(25u, Count(out, std::string(80, 'A')));
  EXPECT_EQ(0u, Count(out, std::string(81, 'A')));
  EXPECT_EQ(1u, Count(out, "\x1b[0;37;40m"));
  EXPECT_EQ(1u, Count(out, "\x1b[25;1H"));
  EXPECT_EQ("\x1b[1;1H\x1b[?25h", out.substr(out.size() - 12));
  ExpectOnlyOwnSequences(out);
}

TEST(ScreenRendererTest, NothingChangedNothingSent) {
  TestScreen t;
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  EXPECT_EQ("", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, OneChangedCellOnly) {
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(10, 5, 'X', 0x07);
  EXPECT_EQ("\x1b[6;11HX\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, AdjacentCellsInOneRun) {
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(3, 0, 'a', 0x07);
  t.screen.PutCell(4, 0, 'b', 0x07);
  t.screen.PutCell(5, 0, 'c', 0x07);
  t.screen.PutCell(9, 0, 'd', 0x07);
  EXPECT_EQ("\x1b[1;4Habc\x1b[1;10Hd\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, NoRunAcrossTheRightEdge) {
  // Terminals disagree about the cursor after the last column is written,
  // so the next row is always reached by a cursor move.
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(79, 3, 'A', 0x07);
  t.screen.PutCell(0, 4, 'B', 0x07);
  EXPECT_EQ("\x1b[4;80HA\x1b[5;1HB\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, ColourChangesEmitSgr) {
  TestScreen t;
  t.Fill(' ', 0x07);
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.PutCell(0, 1, 'Y', 0x1E);
  t.screen.PutCell(1, 1, 'Z', 0x1E);
  t.screen.PutCell(2, 1, '!', 0x8C);
  EXPECT_EQ("\x1b[2;1H\x1b[0;93;44mYZ\x1b[0;91;40;5m!\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, AttributesAsSgr) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"}, {0x01, "\x1b[0;34;40m"}, {0x02, "\x1b[0;32;40m"},
      {0x03, "\x1b[0;36;40m"}, {0x04, "\x1b[0;31;40m"}, {0x05, "\x1b[0;35;40m"}, {0x06, "\x1b[0;33;40m"},
      {0x70, "\x1b[0;30;47m"}, {0x1F, "\x1b[0;97;44m"}, {0x4E, "\x1b[0;93;41m"}, {0x80, "\x1b[0;30;40;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sgr, AttrToSgr(c.attr)) << "attr " << int(c.attr);
}

TEST(ScreenRendererTest, EscapeInACellIsItsGlyph) {
  // Text from a caller or a BBS file can hold escape sequences; on the
  // sysop's terminal they must show as characters and do nothing.
  TestScreen t;
  t.Fill(' ', 0x07);
  const std::string hostile = "\x1b[2J\x1b]0;owned\x07\23331m";
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    t.screen.PutCell(static_cast<int>(i), 2, static_cast<std::uint8_t>(hostile[i]), 0x07);
  }
  ScreenRenderer renderer;
  const std::string out = renderer.Render(t.screen);
  ExpectOnlyOwnSequences(out);
  EXPECT_EQ(2u, Count(out, "\u2190"));
  EXPECT_NE(std::string::npos, out.find("\u2190[2J\u2190]0;owned\u2022\u00A231m"));
}

TEST(ScreenRendererTest, EveryByteDrawnSafely) {
  TestScreen t;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    t.screen.PutCell(i % kScreenColumns, i / kScreenColumns, byte, static_cast<std::uint8_t>(byte * 7));
  }
  ScreenRenderer renderer;
  ExpectOnlyOwnSequences(renderer.Render(t.screen));
}

TEST(ScreenRendererTest, CursorPlacedAndShown) {
  TestScreen t;
  ScreenRenderer renderer;
  (void)renderer.Render(t.screen);
  t.screen.GotoXY(5, 3);
  EXPECT_EQ("\x1b[3;5H", renderer.Render(t.screen));
  t.screen.SetCursorVisible(false);
  EXPECT_EQ("\x1b[?25l", renderer.Render(t.screen));
  t.screen.SetCursorVisible(false);
  EXPECT_EQ("", renderer.Render(t.screen));
  t.screen.SetCursorVisible(true);
  EXPECT_EQ("\x1b[?25h", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, InvalidateRedrawsEverything) {
  TestScreen t;
  t.Fill('q', 0x07);
  ScreenRenderer renderer;
  const std::string first = renderer.Render(t.screen);
  renderer.Invalidate();
  EXPECT_EQ(first, renderer.Render(t.screen));
}

TEST(ScreenRendererTest, LeaveBelowTheLastUsedRow) {
  TestScreen blank;
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[1;1H", LeaveSequence(blank.screen));

  TestScreen text;
  text.screen.PutCell(40, 2, 'x', 0x07);
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[3;1H\r\n", LeaveSequence(text.screen));

  // A coloured background shows even without characters.
  TestScreen status;
  status.screen.PutCell(0, 24, ' ', 0x1F);
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[25;1H\r\n", LeaveSequence(status.screen));
}

}  // namespace
}  // namespace tiva

namespace tiva {
namespace {

// A screen whose every cell differs from its neighbours, so a cell drawn in
// the wrong place shows.
void FillWithPattern(Screen& screen) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      screen.PutCell(column, row, static_cast<std::uint8_t>(0x21 + (row * 7 + column) % 0xDE), 0x07);
    }
  }
}

// first, first + 1, ..., last.
std::vector<int> RowsFromTo(int first, int last) {
  std::vector<int> rows;
  for (int row = first; row <= last; ++row) rows.push_back(row);
  return rows;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the terminal must show: terminal row i shows screen row rows[i]
// (none past the list), the screen's columns from the left, blanks beyond.
void ExpectShows(const TerminalModel& terminal, const Screen& screen, TerminalSize size, const std::vector<int>& rows) {
  EXPECT_TRUE(terminal.Faults().empty()) << terminal.Faults().front();
  for (int terminal_row = 0; terminal_row < size.rows; ++terminal_row) {
    std::string expected;
    for (int column = 0; column < size.columns; ++column) {
      const bool shown = terminal_row < static_cast<int>(rows.size()) && column < kScreenColumns;
      if (shown) {
        AppendUtf8(expected, screen.CharAt(column, rows[static_cast<std::size_t>(terminal_row)]));
      } else {
        expected += ' ';
      }
    }
    EXPECT_EQ(expected, terminal.RowUtf8(terminal_row)) << "terminal row " << terminal_row + 1;
  }
}

struct LayoutCase {
  TerminalSize size;
  std::vector<int> rows;  // the screen row each terminal row shows, from the top
};

// The status line, the screen's last two rows, stays on a short terminal's
// bottom rows; a narrow one loses columns on the right; a big one shows the
// screen at its top left.
const LayoutCase kLayouts[] = {
    {{80, 25}, RowsFromTo(0, 24)},
    {{80, 24}, Joined(RowsFromTo(0, 21), {23, 24})},
    {{60, 20}, Joined(RowsFromTo(0, 17), {23, 24})},
    {{100, 30}, RowsFromTo(0, 24)},
    {{79, 3}, {0, 23, 24}},
    {{80, 2}, {23, 24}},
    {{80, 1}, {24}},
};

TEST(ScreenRendererTest, FittedToTheTerminalSize) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
    TestScreen t;
    FillWithPattern(t.screen);
    ScreenRenderer renderer;
    renderer.SetTerminalSize(c.size);
    TerminalModel terminal(c.size.columns, c.size.rows);
    terminal.Feed(renderer.Render(t.screen));
    ExpectShows(terminal, t.screen, c.size, c.rows);

    // Every cell changed: drawn again in place, without clearing.
    TestScreen changed;
    FillWithPattern(changed.screen);
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        changed.screen.PutCell(column, row, static_cast<std::uint8_t>(0xFE - t.screen.CharAt(column, row) % 0x40),
                               0x1E);
      }
    }
    terminal.Feed(renderer.Render(changed.screen));
    EXPECT_EQ(1, terminal.Clears());
    ExpectShows(terminal, changed.screen, c.size, c.rows);
  }
}

TEST(ScreenRendererTest, UnknownSizeIsTheWholeScreen) {
  TestScreen t;
  FillWithPattern(t.screen);
  ScreenRenderer sized;
  sized.SetTerminalSize({80, 25});
  ScreenRenderer unknown;
  unknown.SetTerminalSize({0, 0});
  EXPECT_EQ(sized.Render(t.screen), unknown.Render(t.screen));
}

TEST(ScreenRendererTest, ChangesOffTheTerminalSendNothing) {
  TestScreen t;
  ScreenRenderer renderer;
  renderer.SetTerminalSize({60, 20});
  (void)renderer.Render(t.screen);
  t.screen.PutCell(70, 3, 'X', 0x07);  // a cut column
  // The rows between the top part and the status line.
  for (int row = 18; row <= 22; ++row) t.screen.PutCell(3, row, 'Y', 0x07);
  EXPECT_EQ("", renderer.Render(t.screen));
  t.screen.PutCell(3, 24, 'Z', 0x07);  // the status line's second row, on the terminal's last
  EXPECT_EQ("\x1b[20;4H\x1b[0;37;40mZ\x1b[1;1H", renderer.Render(t.screen));
}

TEST(ScreenRendererTest, ANewSizeRedrawsEverythingTheSameSizeNothing) {
  TestScreen t;
  FillWithPattern(t.screen);
  ScreenRenderer renderer;
  renderer.SetTerminalSize({40, 10});
  (void)renderer.Render(t.screen);
  renderer.SetTerminalSize({40, 10});
  EXPECT_EQ("", renderer.Render(t.screen));
  for (const LayoutCase& c : kLayouts) {
    renderer.SetTerminalSize(c.size);
    TerminalModel terminal(c.size.columns, c.size.rows);
    // What the terminal showed before does not matter: it is cleared.
    terminal.Feed("\x1b[1;1Hstale");
    terminal.Feed(renderer.Render(t.screen));
    ExpectShows(terminal, t.screen, c.size, c.rows);
  }
}

TEST(ScreenRendererTest, CursorOnlyWhereItsCellIsShown) {
  struct Case {
    int x, y;  // GotoXY, 1-based
    bool visible;
    int column, row;  // on the terminal, 0-based, when visible
  };
  const Case cases[] = {
      {6, 4, true, 5, 3},     {71, 4, false, 0, 0},  // a cut column
      {6, 21, false, 0, 0},                          // a row not shown
      {6, 25, true, 5, 19},                          // the last row, on the terminal's last
      {60, 18, true, 59, 17},
  };
  TestScreen t;
  ScreenRenderer renderer;
  renderer.SetTerminalSize({60, 20});
  TerminalModel terminal(60, 20);
  for (const Case& c : cases) {
    t.screen.GotoXY(c.x, c.y);
    terminal.Feed(renderer.Render(t.screen));
    EXPECT_TRUE(terminal.Faults().empty());
    EXPECT_EQ(c.visible, terminal.CursorVisible()) << c.x << "," << c.y;
    if (c.visible) {
      EXPECT_EQ(c.column, terminal.CursorColumn()) << c.x << "," << c.y;
      EXPECT_EQ(c.row, terminal.CursorRow()) << c.x << "," << c.y;
    }
  }
  // Hidden by the program, it stays hidden wherever it goes.
  t.screen.SetCursorVisible(false);
  t.screen.GotoXY(1, 1);
  terminal.Feed(renderer.Render(t.screen));
  EXPECT_FALSE(terminal.CursorVisible());
}

TEST(ScreenRendererTest, LeaveBelowTheLastUsedTerminalRow) {
  TestScreen status;
  status.screen.PutCell(0, 24, ' ', 0x1F);
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[24;1H\r\n", LeaveSequence(status.screen, TerminalLayout({80, 24})));
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[25;1H\r\n", LeaveSequence(status.screen, TerminalLayout({100, 30})));

  // Only what the terminal shows counts.
  TestScreen cut;
  cut.screen.PutCell(70, 2, 'x', 0x07);
  cut.screen.PutCell(0, 21, 'y', 0x07);
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[1;1H", LeaveSequence(cut.screen, TerminalLayout({60, 20})));
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[22;1H\r\n", LeaveSequence(cut.screen, TerminalLayout({80, 24})));
}

// The bytes a terminal in an 8-bit character set may take for control
// codes: C0, DEL and C1.
bool MayBeAControlCode(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0); }

TEST(ScreenRendererTest, Cp437TerminalGetsTheBytesThemselves) {
  TestScreen t;
  t.Fill(' ', 0x07);
  const std::string frame = "\xC9\xCD\xBB\xBA\xB0\xDB\xE1\xFE";  // box corners and lines, blocks, sharp s
  for (std::size_t i = 0; i < frame.size(); ++i) {
    t.screen.PutCell(static_cast<int>(i), 0, static_cast<std::uint8_t>(frame[i]), 0x07);
  }
  ScreenRenderer renderer(TerminalCharset::kCp437);
  const std::string out = renderer.Render(t.screen);
  EXPECT_NE(std::string::npos, out.find("\x1b[0;37;40m" + frame + std::string(72, ' ')));
  TerminalModel terminal(80, 25, TerminalEncoding::kSingleByte);
  terminal.Feed(out);
  EXPECT_TRUE(terminal.Faults().empty());
}

TEST(ScreenRendererTest, Cp437TerminalNeverGetsAControlCode) {
  TestScreen t;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    t.screen.PutCell(i % kScreenColumns, i / kScreenColumns, static_cast<std::uint8_t>(i), 0x07);
  }
  ScreenRenderer renderer(TerminalCharset::kCp437);
  const std::string out = renderer.Render(t.screen);
  ExpectOnlyOwnSequences(out);
  TerminalModel terminal(80, 25, TerminalEncoding::kSingleByte);
  terminal.Feed(out);
  ASSERT_TRUE(terminal.Faults().empty());
  // One byte per cell, in place: every byte that is no control code as it
  // is, the others as a stand-in that is none either.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t shown = terminal.Row(byte / kScreenColumns)[static_cast<std::size_t>(byte % kScreenColumns)];
    EXPECT_FALSE(MayBeAControlCode(static_cast<unsigned char>(shown))) << "byte " << byte;
    if (!MayBeAControlCode(static_cast<unsigned char>(byte))) {
      EXPECT_EQ(char32_t(byte), shown);
    }
  }
}

TEST(ScreenRendererTest, EscapeInACellIsHarmlessOnACp437Terminal) {
  TestScreen t;
  t.Fill(' ', 0x07);
  const std::string hostile = "\x1b[2J\x9b"
                              "2J\x1b]0;owned\x07";
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    t.screen.PutCell(static_cast<int>(i), 2, static_cast<std::uint8_t>(hostile[i]), 0x07);
  }
  ScreenRenderer renderer(TerminalCharset::kCp437);
  const std::string out = renderer.Render(t.screen);
  ExpectOnlyOwnSequences(out);
  EXPECT_NE(std::string::npos, out.find("<[2Jc2J<]0;owned."));
}

}  // namespace
}  // namespace tiva
