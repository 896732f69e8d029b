/*
 * Turns a Screen into terminal escape sequences, sending only what differs from the last frame.
 * Render compares each cell the layout shows with the copy in shown_, while MoveTo and SetAttr
 * drop moves and colours that the terminal already has. This bookkeeping holds only if each
 * returned string reaches the terminal, in order. A new layout makes it invalid, and the next
 * Render then clears the terminal and draws everything again.
 */
#include "platform/screen_renderer.h"

#include <algorithm>

namespace tiva {

namespace {

// The PC numbers its colours blue-green-red from bit 0 up, ANSI red-green-
// blue: the two orders are mirror images.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

int Offset(int column, int row) { return (row * kScreenColumns + column) * 2; }

bool RowShowsSomething(const Screen& screen, int row, int columns) {
  for (int column = 0; column < columns; ++column) {
    const std::uint8_t ch = screen.CharAt(column, row);
    const bool blank_char = ch == 0x00 || ch == ' ' || ch == 0xFF;
    // A blank on a coloured background can still be seen, so it counts as content.
    const bool black_background = (screen.AttrAt(column, row) & 0x70) == 0;
    if (!blank_char || !black_background) return true;
  }
  return false;
}

}  // namespace

// Starts with 0 to drop an earlier blink. For 0x1E, bit 3 picks the bright range and colour 6 maps
// to 3, giving 93; background 1 maps to 4, giving 44: "0;93;44".
std::string AttrToSgr(std::uint8_t attr) {
  std::string out = "\x1b[0;";
  AppendNumber(out, ((attr & 0x08) ? 90 : 30) + kPcToAnsi[attr & 0x07]);
  out += ';';
  AppendNumber(out, 40 + kPcToAnsi[(attr >> 4) & 0x07]);
  if (attr & 0x80) out += ";5";
  out += 'm';
  return out;
}

void ScreenRenderer::MoveTo(std::string& out, int column, int row) {
  if (position_known_ && column == column_ && row == row_) return;
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
  position_known_ = true;
  column_ = column;
  row_ = row;
}

void ScreenRenderer::SetAttr(std::string& out, std::uint8_t attr) {
  if (attr_ == attr) return;
  out += AttrToSgr(attr);
  attr_ = attr;
}

void ScreenRenderer::SetTerminalSize(TerminalSize size) {
  const TerminalLayout layout(size);
  if (layout == layout_) return;
  layout_ = layout;
  valid_ = false;
}

std::string ScreenRenderer::Render(const Screen& screen) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    // Reset the colours first: erasing fills with the current background.
    out += "\x1b[0m\x1b[H\x1b[2J";
    // -1 equals no attribute and no visibility, so both are sent again.
    attr_ = -1;
    cursor_visible_ = -1;
    position_known_ = true;
    column_ = 0;
    row_ = 0;
  }
  const auto cells = screen.Cells();
  const int columns = layout_.Columns();
  for (int row = 0; row < kScreenRows; ++row) {
    const int terminal_row = layout_.TerminalRow(row);
    // Rows without a place on the terminal leave shown_ as it was; a layout that brings them back
    // forces a full redraw.
    if (terminal_row < 0) continue;
    for (int column = 0; column < columns; ++column) {
      const int at = Offset(column, row);
      const std::uint8_t ch = cells[at];
      const std::uint8_t attr = cells[at + 1];
      if (!full && shown_[at] == ch && shown_[at + 1] == attr) continue;
      MoveTo(out, column, terminal_row);
      SetAttr(out, attr);
      AppendCellGlyph(out, ch, charset_);
      shown_[at] = ch;
      shown_[at + 1] = attr;
      // Terminals differ on where the cursor stands after the last column, so there the position
      // counts as unknown and the next cell gets an explicit move. Elsewhere neighbouring cells
      // need none.
      if (column + 1 < columns) {
        column_ = column + 1;
      } else {
        position_known_ = false;
      }
    }
  }
  PlaceCursor(out, screen);
  valid_ = true;
  return out;
}

void ScreenRenderer::PlaceCursor(std::string& out, const Screen& screen) {
  int column = screen.CursorColumn();
  int row = screen.CursorRow();
  if (column < 0 || column >= kScreenColumns) column = 0;
  if (row < 0 || row >= kScreenRows) row = 0;
  // A cursor in a cell the terminal does not show would stand on another
  // cell's place: it is hidden instead.
  const bool shown = layout_.Shows(column, row);
  if (shown) MoveTo(out, column, layout_.TerminalRow(row));
  const int visible = shown && screen.CursorVisible() ? 1 : 0;
  if (visible != cursor_visible_) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = visible;
  }
}

std::string LeaveSequence(const Screen& screen, const TerminalLayout& layout) {
  int used_rows = 0;  // terminal rows
  for (int row = 0; row < kScreenRows; ++row) {
    const int terminal_row = layout.TerminalRow(row);
    if (terminal_row >= 0 && RowShowsSomething(screen, row, layout.Columns())) {
      // If the last row with content is terminal row 9, this gives 10, which is that same row in
      // the terminal's 1-based count; the line break then puts the prompt below it.
      used_rows = std::max(used_rows, terminal_row + 1);
    }
  }
  std::string out = "\x1b[0m\x1b[?25h\x1b[";
  AppendNumber(out, used_rows == 0 ? 1 : used_rows);
  out += ";1H";
  // With output processing off a line feed alone would not return the
  // carriage, so the shell's prompt would start mid-line.
  if (used_rows > 0) out += "\r\n";
  return out;
}

}  // namespace tiva
