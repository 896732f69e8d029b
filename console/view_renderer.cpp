/*
 * Turns screen cells into terminal output by comparing them with a copy of what was last drawn.
 * Reset must precede a change of layout or info text; it marks the copy stale, so the next Render
 * clears and redraws everything. Cursor position and colour carry over between calls, which lets
 * neighbouring cells share one move and one colour sequence.
 */
#include "console/view_renderer.h"

#include "platform/cp437.h"
#include "platform/screen_renderer.h"

namespace tiva::console {

namespace {

// Black on light grey, as status bars are drawn on a PC screen.
constexpr std::uint8_t kInfoAttr = 0x70;

// Two bytes per cell: column 9 of row 4 starts at (4 * 80 + 9) * 2 = 658.
int Offset(int column, int row) { return (row * kScreenColumns + column) * 2; }

}  // namespace

void ViewRenderer::Reset(ViewLayout layout, std::string info) {
  layout_ = std::move(layout);
  info_ = std::move(info);
  valid_ = false;
}

// Terminal positions count from 1, so column 9, row 4 is sent as "5;10".
void ViewRenderer::MoveTo(std::string& out, int column, int row) {
  if (position_known_ && column == column_ && row == row_) return;
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  position_known_ = true;
  column_ = column;
  row_ = row;
}

void ViewRenderer::SetAttr(std::string& out, std::uint8_t attr) {
  if (attr_ == attr) return;
  out += AttrToSgr(attr);
  attr_ = attr;
}

void ViewRenderer::DrawInfo(std::string& out, int terminal_row) {
  MoveTo(out, 0, terminal_row);
  SetAttr(out, kInfoAttr);
  // Cut or padded to exactly the layout's width; being ASCII, one byte is one column.
  std::string line = info_.substr(0, static_cast<std::size_t>(layout_.columns));
  line.resize(static_cast<std::size_t>(layout_.columns), ' ');
  out += line;
  position_known_ = false;
}

std::string ViewRenderer::Render(const ScreenCells& cells) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    // Colours reset first: erasing fills with the current background.
    out += "\x1b[0m\x1b[H\x1b[2J";
    attr_ = -1;
    position_known_ = true;
    column_ = 0;
    row_ = 0;
  }
  for (int terminal_row = 0; terminal_row < static_cast<int>(layout_.rows.size()); ++terminal_row) {
    const TerminalRow& source = layout_.rows[static_cast<std::size_t>(terminal_row)];
    if (source.kind == RowKind::kInfo) {
      if (full) DrawInfo(out, terminal_row);
      continue;
    }
    for (int column = 0; column < layout_.columns; ++column) {
      const int at = Offset(column, source.screen_row);
      const std::uint8_t ch = cells[at];
      const std::uint8_t attr = cells[at + 1];
      // After a Reset, shown_ still holds old cells and must not suppress drawing.
      if (!full && shown_[at] == ch && shown_[at + 1] == attr) continue;
      MoveTo(out, column, terminal_row);
      SetAttr(out, attr);
      AppendUtf8(out, ch);
      shown_[at] = ch;
      shown_[at + 1] = attr;
      if (column + 1 < layout_.columns) {
        column_ = column + 1;
      } else {
        // Terminals differ on where the cursor rests after the last column, so the next cell gets
        // an explicit move.
        position_known_ = false;
      }
    }
  }
  valid_ = true;
  return out;
}

}  // namespace tiva::console
