/*
 * Carries out PC text-mode console operations on a block of cells that the caller owns. Text
 * enters at the cursor through WriteChar or WriteText; a step past the window's right edge goes on
 * to NewLine, which scrolls the window once its last row is reached. The cursor is held as
 * absolute 0-based cells and the window as 1-based edges, hence the many "- 1". Every operation
 * leaves the cursor inside the window, and WriteText relies on that when it stores cells without a
 * check.
 */
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/control_chars.h"

namespace tiva {

namespace {
constexpr std::uint8_t kBlank = ' ';
// What WriteChar does not place on the screen but acts on.
constexpr std::array<bool, 256> kMovesTheCursor = [] {
  std::array<bool, 256> moves{};
  moves[kBell] = moves[kBackspace] = moves[kLf] = moves[kCr] = true;
  return moves;
}();
// Checks nothing, so callers must pass a cell on the screen. Column 3 of row 2 gives (2 * 80 + 3)
// * 2 = 326, with its attribute at 327.
int CellOffset(int column, int row) { return (row * kScreenColumns + column) * 2; }
bool OnScreen(int column, int row) { return column >= 0 && column < kScreenColumns && row >= 0 && row < kScreenRows; }
}  // namespace

Screen::Screen(std::span<std::uint8_t, kScreenBytes> cells) : cells_(cells) {}

std::uint8_t Screen::CharAt(int column, int row) const {
  return OnScreen(column, row) ? cells_[CellOffset(column, row)] : 0;
}

std::uint8_t Screen::AttrAt(int column, int row) const {
  return OnScreen(column, row) ? cells_[CellOffset(column, row) + 1] : 0;
}

void Screen::PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!OnScreen(column, row)) return;
  cells_[CellOffset(column, row)] = ch;
  cells_[CellOffset(column, row) + 1] = attr;
  ++changes_;
}

void Screen::SetWindow(TextWindow window) {
  if (window.left < 1 || window.top < 1 || window.right > kScreenColumns || window.bottom > kScreenRows ||
      window.left > window.right || window.top > window.bottom) {
    return;
  }
  window_ = window;
  // The old cursor might lie outside the new window, so it goes to the new top left cell.
  cursor_column_ = window.left - 1;
  cursor_row_ = window.top - 1;
  ++changes_;
}

void Screen::GotoXY(int x, int y) {
  // With the window's left edge at 10, x = 3 gives column 9 + 3 - 1 = 11.
  const int column = window_.left - 1 + x - 1;
  const int row = window_.top - 1 + y - 1;
  if (x < 1 || y < 1 || column > window_.right - 1 || row > window_.bottom - 1) return;
  cursor_column_ = column;
  cursor_row_ = row;
  ++changes_;
}

void Screen::SetCursorVisible(bool visible) {
  cursor_visible_ = visible;
  ++changes_;
}

void Screen::BlankRow(int row, int from_column, std::uint8_t attr) {
  if (!OnScreen(from_column, row)) return;
  std::uint8_t* cell = cells_.data() + CellOffset(from_column, row);
  // Runs to the window's right edge, which is at most 80, so checking the first cell is enough to
  // keep the whole run in its row.
  const int count = window_.right - from_column;
  for (int i = 0; i < count; ++i) {
    cell[2 * i] = kBlank;
    cell[2 * i + 1] = attr;
  }
  if (count > 0) changes_ += static_cast<std::uint64_t>(count);
}

// The window's part of a row is one run of cells, so a scroll moves runs:
// cell by cell it would cost more than all the text that caused it.
void Screen::ScrollWindowUp(int from_row, std::uint8_t attr) {
  const int first = window_.left - 1;
  const auto run = static_cast<std::size_t>(window_.right - first) * 2;
  const int top = std::max(from_row, 0);
  const int bottom = window_.bottom - 1;
  // A full window moves 24 rows of 160 bytes, 3840 bytes, in one copy. The target starts before
  // the source, so copying from the front reads each byte before it is overwritten.
  if (run == static_cast<std::size_t>(kScreenColumns) * 2 && top < bottom) {
    // Whole rows lie one after another: the window moves in one go.
    std::copy_n(cells_.begin() + CellOffset(0, top + 1), run * static_cast<std::size_t>(bottom - top),
                cells_.begin() + CellOffset(0, top));
    changes_ += static_cast<std::uint64_t>(bottom - top);
  } else {
    for (int row = top; row < bottom; ++row) {
      std::copy_n(cells_.begin() + CellOffset(first, row + 1), run, cells_.begin() + CellOffset(first, row));
      ++changes_;
    }
  }
  BlankRow(bottom, first, attr);
}

void Screen::ScrollWindowDown(int from_row, std::uint8_t attr) {
  const int first = window_.left - 1;
  const auto run = static_cast<std::size_t>(window_.right - first) * 2;
  // Works from the bottom up: from the top down, each row would be overwritten before it was
  // copied, and the first one would repeat all the way.
  for (int row = window_.bottom - 1; row > from_row && row > 0; --row) {
    std::copy_n(cells_.begin() + CellOffset(first, row - 1), run, cells_.begin() + CellOffset(first, row));
    ++changes_;
  }
  BlankRow(from_row, first, attr);
}

// Leaves the column alone; callers that wrap reset it first.
void Screen::NewLine(std::uint8_t attr) {
  if (cursor_row_ < window_.bottom - 1) {
    ++cursor_row_;
  } else {
    ScrollWindowUp(window_.top - 1, attr);
  }
}

void Screen::WriteChar(std::uint8_t ch, std::uint8_t attr) {
  switch (ch) {
    case kBell:  // the bell sounds through the speaker, not on the screen
      return;
    case kBackspace:
      // Moves without erasing, and stops at the window's left edge rather than going back to the
      // row above.
      if (cursor_column_ > window_.left - 1) --cursor_column_;
      break;
    case kLf:
      NewLine(attr);
      break;
    case kCr:
      cursor_column_ = window_.left - 1;
      break;
    default:
      PutCell(cursor_column_, cursor_row_, ch, attr);
      // Wraps as soon as the last cell is filled, so a character in the window's bottom right cell
      // scrolls the window at once.
      if (++cursor_column_ > window_.right - 1) {
        cursor_column_ = window_.left - 1;
        NewLine(attr);
      }
      break;
  }
  ++changes_;
}

void Screen::WriteText(std::string_view text, std::uint8_t attr) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (kMovesTheCursor[static_cast<std::uint8_t>(text[i])]) {
      WriteChar(static_cast<std::uint8_t>(text[i++]), attr);
      continue;
    }
    // As far as the window's row goes: the last cell wraps as WriteChar does.
    const std::size_t end = std::min(text.size(), i + static_cast<std::size_t>(window_.right - cursor_column_));
    std::uint8_t* cell = cells_.data() + CellOffset(cursor_column_, cursor_row_);
    const std::size_t start = i;
    // With the cursor at column 78 of a full-width window, five characters store two cells here,
    // wrap below and store the other three on the next pass. The cursor is always left of the
    // edge, so each pass stores at least one.
    for (; i < end && !kMovesTheCursor[static_cast<std::uint8_t>(text[i])]; ++i) {
      *cell++ = static_cast<std::uint8_t>(text[i]);
      *cell++ = attr;
    }
    const std::size_t run = i - start;
    // As many changes as WriteChar would count.
    changes_ += 2 * run;
    cursor_column_ += static_cast<int>(run);
    if (cursor_column_ > window_.right - 1) {
      cursor_column_ = window_.left - 1;
      NewLine(attr);
    }
  }
}

void Screen::ClearWindow(std::uint8_t attr) {
  for (int row = window_.top - 1; row < window_.bottom; ++row) BlankRow(row, window_.left - 1, attr);
  cursor_column_ = window_.left - 1;
  cursor_row_ = window_.top - 1;
  ++changes_;
}

void Screen::ClearToEndOfLine(std::uint8_t attr) { BlankRow(cursor_row_, cursor_column_, attr); }

// Pushes the rows from the cursor down by one, and the window's last row is lost.
void Screen::InsertLine(std::uint8_t attr) { ScrollWindowDown(cursor_row_, attr); }

void Screen::DeleteLine(std::uint8_t attr) { ScrollWindowUp(cursor_row_, attr); }

}  // namespace tiva
