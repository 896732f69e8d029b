/*
 * Checks ViewRenderer both by its effect and by its exact bytes. The random test feeds each Render
 * into TinyTerminal, a small emulator that keeps a grid of glyphs and colours, and compares that
 * grid with the cells the layout selects. The emulator lives through all rounds of a size, so a
 * cell the renderer wrongly skips stays stale and is noticed. The later tests compare output
 * strings directly, to show that no more is sent than needed.
 */
#include "console/view_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen_renderer.h"
#include "platform/testing/visible_bytes.h"

namespace tiva::console {
namespace {

// A terminal that understands just what a renderer may send (cursor
// position, SGR, erase display, UTF-8 text, no automatic wrap) and fails on
// anything else, so the test sees what the sysop would.
class TinyTerminal {
 public:
  struct Cell {
    std::string glyph = " ";
    std::string sgr;  // the SGR sequence in force when it was drawn
    bool operator==(const Cell&) const = default;
  };

  TinyTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(rows, std::vector<Cell>(columns)) {}

  // Takes a whole Render result at a time: an escape sequence or a UTF-8 character may not be
  // split between two calls. Cursor and colour do persist from call to call.
  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = Sequence(bytes, i);
      } else {
        ASSERT_GE(byte, 0x20) << "control byte at " << i << " in " << VisibleBytes(bytes);
        ASSERT_NE(byte, 0x7F) << "DEL at " << i;
        // The lead byte gives the length of the UTF-8 character: below 0x80 one byte, below 0xE0
        // two, below 0xF0 three, otherwise four. The whole character then fills one cell.
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        Put(bytes.substr(i, length));
        i += length;
      }
    }
  }

  const Cell& At(int column, int row) const { return cells_[row][column]; }

 private:
  // Handles the sequence starting at `at` and returns the index just after its final letter, where
  // Feed goes on. For "\x1b[5;10H" the parameters are "5;10", which become row 4, column 9. A
  // sequence cut off before its letter makes bytes.at throw, which fails the test.
  std::size_t Sequence(const std::string& bytes, std::size_t at) {
    EXPECT_EQ('[', bytes.at(at + 1)) << VisibleBytes(bytes.substr(at));
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
    const std::string params = bytes.substr(at + 2, end - at - 2);
    switch (bytes.at(end)) {
      case 'H': {
        const std::size_t semicolon = params.find(';');
        // A bare "H" has no parameters and means the top left corner.
        row_ = params.empty() ? 0 : std::stoi(params.substr(0, semicolon)) - 1;
        column_ = params.empty() ? 0 : std::stoi(params.substr(semicolon + 1)) - 1;
        EXPECT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_) << "moved off the terminal";
        break;
      }
      case 'm':
        sgr_ = bytes.substr(at, end + 1 - at);
        break;
      case 'J':
        EXPECT_EQ("2", params);
        // Erased cells take the colour in force, so a clear sent before a colour reset would leave
        // its mark here.
        for (auto& row : cells_) row.assign(columns_, Cell{" ", sgr_});
        break;
      default:
        ADD_FAILURE() << "unexpected sequence " << VisibleBytes(bytes.substr(at, end + 1 - at));
    }
    return end + 1;
  }

  void Put(const std::string& glyph) {
    cells_[row_][column_] = Cell{glyph, sgr_};
    if (column_ + 1 < columns_) ++column_;  // no automatic wrap: stays in the last column
  }

  int columns_, rows_;
  std::vector<std::vector<Cell>> cells_;
  int column_ = 0, row_ = 0;
  std::string sgr_;
};

ScreenCells Filled(std::uint8_t ch, std::uint8_t attr) {
  ScreenCells cells{};
  for (std::size_t at = 0; at < cells.size(); at += 2) {
    cells[at] = ch;
    cells[at + 1] = attr;
  }
  return cells;
}

void Set(ScreenCells& cells, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  cells[(row * kScreenColumns + column) * 2] = ch;
  cells[(row * kScreenColumns + column) * 2 + 1] = attr;
}

// Uses the renderer's own glyph and colour functions, so a comparison tests which cell is drawn
// where and in what colour, not the conversion tables themselves.
TinyTerminal::Cell Expected(const ScreenCells& cells, int column, int row) {
  const int at = (row * kScreenColumns + column) * 2;
  std::string glyph;
  AppendUtf8(glyph, cells[at]);
  return {glyph, AttrToSgr(cells[at + 1])};
}

// Every cell of the terminal shows what the layout puts there.
void ExpectShows(const TinyTerminal& terminal, const ViewLayout& layout, const ScreenCells& cells,
                 const std::string& info) {
  for (int row = 0; row < static_cast<int>(layout.rows.size()); ++row) {
    const TerminalRow& source = layout.rows[row];
    for (int column = 0; column < layout.columns; ++column) {
      if (source.kind == RowKind::kInfo) {
        // Past the end of the text the row must hold blanks. Only glyphs are compared on this row,
        // not its colour.
        const char ch = column < static_cast<int>(info.size()) ? info[column] : ' ';
        ASSERT_EQ(std::string(1, ch), terminal.At(column, row).glyph) << "info row " << row << " column " << column;
        continue;
      }
      ASSERT_EQ(Expected(cells, column, source.screen_row), terminal.At(column, row))
          << "terminal column " << column << " row " << row << " (screen row " << source.screen_row << ")";
    }
  }
}

struct Size {
  int columns, rows;
};

// Random changes, some of them to cells the view does not show, on
// terminals of several sizes: after every Render the terminal shows the
// screen, and a Render without changes sends nothing.
TEST(ViewRendererTest, TerminalFollowsTheScreenThroughRandomChanges) {
  // These cover an exact fit, room for the info line, a terminal larger than the screen, clipping
  // in one or both directions, and the smallest heights, where few or no top rows remain.
  const Size sizes[] = {{80, 25}, {80, 26}, {100, 40}, {60, 20}, {80, 24}, {40, 3}, {80, 1}};
  // The fixed seed makes every run use the same changes, so a failure can be repeated.
  std::mt19937 random(12);
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const ViewLayout layout = LayOut(size.columns, size.rows);
    const std::string info = InfoLine(layout, size.columns, size.rows);
    TinyTerminal terminal(size.columns, size.rows);
    ViewRenderer renderer;
    renderer.Reset(layout, info);
    // Set once per size; the changes of each round build on those before.
    ScreenCells cells = Filled(' ', 0x1F);
    for (int round = 0; round < 40; ++round) {
      const int changes = static_cast<int>(random() % 30);
      for (int i = 0; i < changes; ++i) {
        Set(cells, static_cast<int>(random() % kScreenColumns), static_cast<int>(random() % kScreenRows),
            static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
      }
      terminal.Feed(renderer.Render(cells));
      ExpectShows(terminal, layout, cells, info);
      // The second call gets the same cells, so it must find nothing to send, even after changes
      // outside the view.
      EXPECT_EQ("", renderer.Render(cells)) << "round " << round;
    }
  }
}

TEST(ViewRendererTest, OneChangedCellSendsOnlyThatCell) {
  ViewRenderer renderer;
  renderer.Reset(LayOut(80, 25), "");
  ScreenCells cells = Filled('.', 0x07);
  (void)renderer.Render(cells);
  Set(cells, 9, 4, 'X', 0x07);
  // Column 9, row 4 is position 5;10 counted from 1. No colour is sent, since 0x07 is still in
  // force from the full draw.
  EXPECT_EQ("\x1b[5;10HX", renderer.Render(cells));
  Set(cells, 10, 4, 'Y', 0x1E);
  Set(cells, 11, 4, 'Z', 0x1E);
  // Drawing X left the cursor at column 10. Attribute 0x1E has foreground 14, bright yellow (93),
  // on background 1, blue (44).
  EXPECT_EQ("\x1b[0;93;44mYZ", renderer.Render(cells)) << "the cursor is there already; one colour for both";
}

TEST(ViewRendererTest, CellsOutOfViewSendNothing) {
  ViewRenderer renderer;
  renderer.Reset(LayOut(60, 20), "");
  ScreenCells cells = Filled(' ', 0x07);
  (void)renderer.Render(cells);
  Set(cells, 60, 0, 'X', 0x07);  // right of the terminal
  // At 20 rows the view holds screen rows 0 to 16, the info line, and rows 23 and 24, so rows 17
  // to 22 are hidden.
  Set(cells, 0, 18, 'X', 0x07);  // a hidden middle row
  EXPECT_EQ("", renderer.Render(cells));
  Set(cells, 0, 24, 'S', 0x07);  // the status line's last row, on the terminal's last
  EXPECT_EQ("\x1b[20;1HS", renderer.Render(cells));
}

TEST(ViewRendererTest, ResetDrawsEverythingAgain) {
  ViewRenderer renderer;
  renderer.Reset(LayOut(80, 25), "");
  const ScreenCells cells = Filled('A', 0x07);
  (void)renderer.Render(cells);
  // The same layout and the same cells: without the Reset, the next Render would return an empty
  // string.
  renderer.Reset(LayOut(80, 25), "");
  const std::string again = renderer.Render(cells);
  EXPECT_EQ(0u, again.find("\x1b[0m\x1b[H\x1b[2J")) << "cleared first";
  // One for each of the 80 * 25 cells; the escape sequences contain no capital A.
  EXPECT_EQ(2000, std::count(again.begin(), again.end(), 'A'));
}

}  // namespace
}  // namespace tiva::console
