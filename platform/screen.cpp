#include "platform/screen.h"

#include <time.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/control_chars.h"

namespace tiva {

namespace {
constexpr std::uint8_t kBlank = ' ';
constexpr std::size_t kRowBytes = static_cast<std::size_t>(kScreenColumns) * 2;
static_assert(kScreenRows <= 32, "one bit per row in the mask of rows to publish");
// How long the published bytes may lag behind during a long display. A
// watcher looks about ten times a second; a display that scrolls faster
// than this costs one copy of the screen per period instead of a move of
// the whole window per line.
constexpr std::int64_t kPublishEveryMs = 20;
constexpr int kRowsPublishedAtOnce = 2;
// What WriteChar does not place on the screen but acts on.
constexpr std::array<bool, 256> kMovesTheCursor = [] {
  std::array<bool, 256> moves{};
  moves[kBell] = moves[kBackspace] = moves[kLf] = moves[kCr] = true;
  return moves;
}();
static_assert(kBell < 14 && kBackspace < 14 && kLf < 14 && kCr < 14);
// Whether any of the eight bytes at `at` is below 14: a byte below it
// borrows into its top bit, which a byte of 0x80 or more has set already.
bool HasByteBelow14(const std::uint8_t* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  std::uint64_t eight = 0;
  std::memcpy(&eight, at, sizeof eight);
  return ((eight - kOnes * 14) & ~eight & (kOnes * 0x80)) != 0;
}
// Whether `mask` has at most `count` bits set, without a population count
// (a library call on processors the build does not assume have one).
bool AtMostBits(std::uint32_t mask, int count) {
  for (int i = 0; i < count; ++i) mask &= mask - 1;
  return mask == 0;
}
bool OnScreen(int column, int row) { return column >= 0 && column < kScreenColumns && row >= 0 && row < kScreenRows; }
std::size_t Bytes(int cells) { return static_cast<std::size_t>(cells) * 2; }
// Four cells of (ch, attr) as they lie in memory, for one 8-byte store.
std::uint64_t FourCells(std::uint8_t ch, std::uint8_t attr) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  const std::uint64_t cell = std::endian::native == std::endian::little ? (ch | attr << 8U) : (ch << 8U | attr);
  return cell * 0x0001000100010001U;
}

// The coarse clock costs a few nanoseconds and its resolution (a few
// milliseconds) is ample for a lag of tens of them.
std::int64_t CoarseMilliseconds() {
  timespec now{};
  (void)clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}
}  // namespace

Screen::Screen(std::span<std::uint8_t, kScreenBytes> cells) : published_(cells) { LoadRows(); }

Screen::~Screen() { Publish(); }

std::uint8_t Screen::CharAt(int column, int row) const {
  return OnScreen(column, row) ? RowCells(row)[Bytes(column)] : 0;
}

std::uint8_t Screen::AttrAt(int column, int row) const {
  return OnScreen(column, row) ? RowCells(row)[Bytes(column) + 1] : 0;
}

void Screen::PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!OnScreen(column, row)) return;
  std::uint8_t* cell = RowCells(row) + Bytes(column);
  cell[0] = ch;
  cell[1] = attr;
  Touch(row);
  ++changes_;
}

std::span<const std::uint8_t, kScreenBytes> Screen::Cells() const {
  Publish();
  return published_;
}

void Screen::Publish() const {
  std::uint32_t rows = unpublished_;
  unpublished_ = 0;
  while (rows != 0) {
    const int row = std::countr_zero(rows);
    rows &= rows - 1;
    std::memcpy(published_.data() + static_cast<std::size_t>(row) * kRowBytes, RowCells(row), kRowBytes);
  }
}

void Screen::PublishSoon() {
  if (unpublished_ == 0) return;
  // A row or two cost next to nothing: only a scroll makes waiting worth it.
  if (AtMostBits(unpublished_, kRowsPublishedAtOnce)) {
    Publish();
    return;
  }
  const std::int64_t now = CoarseMilliseconds();
  if (now - published_at_ms_ < kPublishEveryMs) return;
  published_at_ms_ = now;
  Publish();
}

void Screen::Reload() {
  LoadRows();
  ++changes_;
}

void Screen::LoadRows() {
  for (int row = 0; row < kScreenRows; ++row) {
    order_[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
    std::memcpy(rows_[static_cast<std::size_t>(row)].data(),
                published_.data() + static_cast<std::size_t>(row) * kRowBytes, kRowBytes);
  }
  unpublished_ = 0;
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

void Screen::TouchRows(int first, int last) {
  const int count = last - first + 1;
  unpublished_ |= (count >= 32 ? ~0U : (1U << count) - 1) << first;
}

void Screen::BlankRow(int row, int from_column, std::uint8_t attr) {
  if (!OnScreen(from_column, row)) return;
  std::uint8_t* cell = RowCells(row) + Bytes(from_column);
  const int count = window_.right - from_column;
  if (count <= 0) {
    Touch(row);
    return;
  }
  // Four cells to a store. A loop of pairs of byte stores, as the compiler
  // vectorised it, rebuilt its vector through memory on every turn and
  // waited on that each time: it made scrolling cost more than the text.
  const std::uint64_t four = FourCells(kBlank, attr);
  int done = 0;
  for (; done + 4 <= count; done += 4) std::memcpy(cell + Bytes(done), &four, sizeof four);
  for (; done < count; ++done) {
    cell[Bytes(done)] = kBlank;
    cell[Bytes(done) + 1] = attr;
  }
  changes_ += static_cast<std::uint64_t>(count);
  Touch(row);
}

// A window as wide as the screen holds whole rows: its scroll turns the
// table of rows, and no cell moves. A narrower one moves its part of each
// row.
void Screen::ScrollWindowUp(int from_row, std::uint8_t attr) {
  const int first = window_.left - 1;
  const int top = std::max(from_row, 0);
  const int bottom = window_.bottom - 1;
  if (top < bottom) {
    if (first == 0 && window_.right == kScreenColumns) {
      std::rotate(order_.begin() + top, order_.begin() + top + 1, order_.begin() + bottom + 1);
    } else {
      const std::size_t run = Bytes(window_.right - first);
      for (int row = top; row < bottom; ++row) {
        std::memcpy(RowCells(row) + Bytes(first), RowCells(row + 1) + Bytes(first), run);
      }
    }
    TouchRows(top, bottom);
    changes_ += static_cast<std::uint64_t>(bottom - top);
  }
  BlankRow(bottom, first, attr);
}

void Screen::ScrollWindowDown(int from_row, std::uint8_t attr) {
  const int first = window_.left - 1;
  const int top = std::max(from_row, 0);
  const int bottom = window_.bottom - 1;
  if (top < bottom) {
    if (first == 0 && window_.right == kScreenColumns) {
      std::rotate(order_.begin() + top, order_.begin() + bottom, order_.begin() + bottom + 1);
    } else {
      const std::size_t run = Bytes(window_.right - first);
      for (int row = bottom; row > top; --row) {
        std::memcpy(RowCells(row) + Bytes(first), RowCells(row - 1) + Bytes(first), run);
      }
    }
    TouchRows(top, bottom);
    changes_ += static_cast<std::uint64_t>(bottom - top);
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

// The shown characters at the start of `text`, as far as the window's row
// goes, stored in the cursor's row; how many. The look for characters that
// move the cursor comes first, so that the store is one plain loop over
// pairs of bytes.
std::size_t Screen::StoreRun(std::string_view text, std::uint8_t attr) {
  if (!OnScreen(cursor_column_, cursor_row_) || cursor_column_ >= window_.right) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t limit = std::min(text.size(), static_cast<std::size_t>(window_.right - cursor_column_));
  std::size_t run = 0;
  // Eight at a time while none is below 14 (every character that moves the
  // cursor is), which is all of most runs.
  while (run + sizeof(std::uint64_t) <= limit && !HasByteBelow14(bytes + run)) run += sizeof(std::uint64_t);
  while (run < limit && !kMovesTheCursor[bytes[run]]) ++run;
  std::uint8_t* cell = RowCells(cursor_row_) + Bytes(cursor_column_);
  for (std::size_t i = 0; i < run; ++i) {
    cell[2 * i] = bytes[i];
    cell[2 * i + 1] = attr;
  }
  Touch(cursor_row_);
  return run;
}

void Screen::WriteText(std::string_view text, std::uint8_t attr) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run = StoreRun(text.substr(i), attr);
    if (run == 0) {
      WriteChar(static_cast<std::uint8_t>(text[i++]), attr);
      continue;
    }
    i += run;
    // As many changes as WriteChar would count.
    changes_ += 2 * run;
    cursor_column_ += static_cast<int>(run);
    // The last cell of the row wraps as WriteChar does.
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
