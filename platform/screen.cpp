#include "platform/screen.h"

#include <algorithm>
#include <cstddef>

#include "platform/control_chars.h"

namespace tiva {

namespace {
constexpr std::uint8_t kBlank = ' ';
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
  cursor_column_ = window.left - 1;
  cursor_row_ = window.top - 1;
  ++changes_;
}

void Screen::GotoXY(int x, int y) {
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
  for (int column = from_column; column < window_.right; ++column) PutCell(column, row, kBlank, attr);
}

// The window's part of a row is one run of cells, so a scroll moves runs:
// cell by cell it would cost more than all the text that caused it.
void Screen::ScrollWindowUp(int from_row, std::uint8_t attr) {
  const int first = window_.left - 1;
  const auto run = static_cast<std::size_t>(window_.right - first) * 2;
  for (int row = std::max(from_row, 0); row < window_.bottom - 1; ++row) {
    std::copy_n(cells_.begin() + CellOffset(first, row + 1), run, cells_.begin() + CellOffset(first, row));
    ++changes_;
  }
  BlankRow(window_.bottom - 1, first, attr);
}

void Screen::ScrollWindowDown(int from_row, std::uint8_t attr) {
  const int first = window_.left - 1;
  const auto run = static_cast<std::size_t>(window_.right - first) * 2;
  for (int row = window_.bottom - 1; row > from_row && row > 0; --row) {
    std::copy_n(cells_.begin() + CellOffset(first, row - 1), run, cells_.begin() + CellOffset(first, row));
    ++changes_;
  }
  BlankRow(from_row, first, attr);
}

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
      if (++cursor_column_ > window_.right - 1) {
        cursor_column_ = window_.left - 1;
        NewLine(attr);
      }
      break;
  }
  ++changes_;
}

void Screen::WriteText(std::string_view text, std::uint8_t attr) {
  const auto moves = [](char c) {
    const auto ch = static_cast<std::uint8_t>(c);
    return ch == kBell || ch == kBackspace || ch == kLf || ch == kCr;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (moves(text[i])) {
      WriteChar(static_cast<std::uint8_t>(text[i++]), attr);
      continue;
    }
    // As far as the window's row goes: the last cell wraps as WriteChar does.
    const auto room = static_cast<std::size_t>(window_.right - cursor_column_);
    std::size_t run = 0;
    while (i + run < text.size() && run < room && !moves(text[i + run])) ++run;
    std::uint8_t* cell = cells_.data() + CellOffset(cursor_column_, cursor_row_);
    for (std::size_t k = 0; k < run; ++k) {
      cell[2 * k] = static_cast<std::uint8_t>(text[i + k]);
      cell[2 * k + 1] = attr;
    }
    // As many changes as WriteChar would count.
    changes_ += 2 * run;
    i += run;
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

void Screen::InsertLine(std::uint8_t attr) { ScrollWindowDown(cursor_row_, attr); }

void Screen::DeleteLine(std::uint8_t attr) { ScrollWindowUp(cursor_row_, attr); }

}  // namespace tiva
