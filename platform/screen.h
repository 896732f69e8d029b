// screen.h — the 80x25 text screen: cells of (character, attribute), a
// cursor and a text window, with the console operations of a PC text mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tiva {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;

// A text window in 1-based absolute screen coordinates, both ends included.
struct TextWindow {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
  bool operator==(const TextWindow&) const = default;
};

// The screen's cells are published to 4000 bytes it does not own (a plain
// buffer or a mapped file that other programs watch), laid out as the PC
// text buffer: row by row, each cell the character byte then the attribute
// byte. It keeps its own rows behind a table of which row is where, so a
// scroll moves table entries rather than cells, and copies the rows that
// changed into those bytes only when someone may look (Publish). Nothing
// here ever writes outside its rows or those bytes: every position is
// checked.
class Screen {
 public:
  // Starts from what the bytes hold.
  explicit Screen(std::span<std::uint8_t, kScreenBytes> cells);
  // Publishes: the bytes keep the last screen.
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Direct cell access with 0-based column and row; positions off the
  // screen read as 0 and are not written.
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr);
  // The published bytes, brought up to date first.
  std::span<const std::uint8_t, kScreenBytes> Cells() const;

  // Copies every row changed since the last publishing into the bytes.
  // Costs at most the 4000 bytes, nothing when nothing changed.
  void Publish() const;
  // For the end of each piece of output: publishes a row or two at once,
  // more (after a scroll) when the bytes have waited long enough, so that
  // watchers see a long display move while a run of scrolls between two
  // looks costs one copy, not one per scroll.
  void PublishSoon();
  // Takes the bytes back as the screen, for after another program (one
  // run on the door's screen) may have written them. Publish first.
  void Reload();

  // The window that console output, clearing and cursor moves work in.
  // A window that does not fit the screen is refused.
  void SetWindow(TextWindow window);
  TextWindow Window() const { return window_; }

  // Cursor, 1-based and relative to the window. A move outside the window
  // is ignored.
  int WhereX() const { return cursor_column_ - window_.left + 2; }
  int WhereY() const { return cursor_row_ - window_.top + 2; }
  void GotoXY(int x, int y);
  // Absolute 0-based cursor cell, for drawing the cursor.
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursorVisible(bool visible);

  // Writes one character at the cursor in the window: carriage return, line
  // feed and backspace move the cursor, BEL is left to the caller (it
  // writes nothing), anything else is placed and the cursor advances,
  // wrapping at the window's right edge and scrolling at its bottom.
  void WriteChar(std::uint8_t ch, std::uint8_t attr);
  // WriteChar for each character of `text`, with runs of shown characters
  // stored straight into the cells of the cursor's row.
  void WriteText(std::string_view text, std::uint8_t attr);
  void ClearWindow(std::uint8_t attr);       // and home the cursor
  void ClearToEndOfLine(std::uint8_t attr);  // within the window
  void InsertLine(std::uint8_t attr);        // at the cursor row
  void DeleteLine(std::uint8_t attr);        // at the cursor row

  // Counts every change of cells or cursor, so a renderer can skip work.
  std::uint64_t ChangeCount() const { return changes_; }

 private:
  using Row = std::array<std::uint8_t, kScreenColumns * 2>;

  std::uint8_t* RowCells(int row) { return rows_[order_[row]].data(); }
  const std::uint8_t* RowCells(int row) const { return rows_[order_[row]].data(); }
  void Touch(int row) { unpublished_ |= 1U << row; }
  void TouchRows(int first, int last);
  void LoadRows();
  void NewLine(std::uint8_t attr);
  void ScrollWindowUp(int from_row, std::uint8_t attr);
  void ScrollWindowDown(int from_row, std::uint8_t attr);
  void BlankRow(int row, int from_column, std::uint8_t attr);
  std::size_t StoreRun(std::string_view text, std::uint8_t attr);

  std::span<std::uint8_t, kScreenBytes> published_;
  std::array<Row, kScreenRows> rows_{};
  // Screen row -> the row of rows_ that holds it.
  std::array<std::uint8_t, kScreenRows> order_{};
  // One bit per screen row whose published copy is out of date.
  mutable std::uint32_t unpublished_ = 0;
  std::int64_t published_at_ms_ = 0;  // of a coarse monotonic clock
  TextWindow window_;
  int cursor_column_ = 0;  // absolute, 0-based
  int cursor_row_ = 0;
  bool cursor_visible_ = true;
  std::uint64_t changes_ = 0;
};

}  // namespace tiva
