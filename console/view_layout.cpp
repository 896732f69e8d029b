#include "console/view_layout.h"

#include <algorithm>

#include "console/detach_key.h"
#include "platform/screen.h"

namespace tiva::console {

namespace {

constexpr int kStatusRows = 2;

TerminalRow ScreenRow(int row) { return {RowKind::kScreen, row}; }

std::string SizeText(int columns, int rows) { return std::to_string(columns) + "x" + std::to_string(rows); }

}  // namespace

ViewLayout LayOut(int terminal_columns, int terminal_rows) {
  if (terminal_columns <= 0 || terminal_rows <= 0) {
    terminal_columns = kScreenColumns;
    terminal_rows = kScreenRows;
  }
  ViewLayout layout;
  layout.columns = std::min(terminal_columns, kScreenColumns);
  layout.clipped = terminal_columns < kScreenColumns || terminal_rows < kScreenRows;

  if (terminal_rows > kScreenRows) {
    for (int row = 0; row < kScreenRows; ++row) layout.rows.push_back(ScreenRow(row));
    layout.rows.push_back({RowKind::kInfo, 0});
    return layout;
  }
  // The status rows come first in what is kept, then the info line of a
  // clipped view, then as many of the top rows as are left.
  const int status_rows = std::min(terminal_rows, kStatusRows);
  const bool info = layout.clipped && terminal_rows > status_rows;
  const int top_rows = terminal_rows - status_rows - (info ? 1 : 0);
  for (int row = 0; row < top_rows; ++row) layout.rows.push_back(ScreenRow(row));
  if (info) layout.rows.push_back({RowKind::kInfo, 0});
  for (int row = kScreenRows - status_rows; row < kScreenRows; ++row) layout.rows.push_back(ScreenRow(row));
  return layout;
}

std::string InfoLine(const ViewLayout& layout, int terminal_columns, int terminal_rows) {
  // The detach key first: a narrow terminal cuts the line short.
  std::string text(kDetachKeyName);
  if (!layout.clipped) return text + " detaches; the door goes on running";
  return text + " detaches | 80x25 screen clipped to " + SizeText(terminal_columns, terminal_rows);
}

}  // namespace tiva::console
