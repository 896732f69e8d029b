/*
 * Works out which screen cells fit on a terminal and words the notice about the rest. Both go
 * through Fit, so an unknown size counts as the screen's own. TerminalRow and SmallTerminalNotice
 * each work out the kept bottom rows, so a change to one needs the same change in the other.
 */
#include "platform/terminal_layout.h"

#include <algorithm>

namespace tiva {

namespace {

int Fit(int terminal_cells, int screen_cells) {
  return terminal_cells <= 0 ? screen_cells : std::min(terminal_cells, screen_cells);
}

// "row 23", "rows 19-23": 1-based, both ends included.
std::string Span(const char* what, int first, int last) {
  std::string text = what;
  if (first == last) return text + ' ' + std::to_string(first);
  return text + "s " + std::to_string(first) + '-' + std::to_string(last);
}

}  // namespace

TerminalLayout::TerminalLayout(TerminalSize size)
    : columns_(Fit(size.columns, kScreenColumns)), rows_(Fit(size.rows, kScreenRows)) {}

int TerminalLayout::TerminalRow(int row) const {
  if (row < 0 || row >= kScreenRows) return -1;
  if (rows_ == kScreenRows) return row;
  // A terminal of one row keeps just one, and top_rows is then 0.
  const int kept = std::min(kKeptBottomRows, rows_);
  const int top_rows = rows_ - kept;
  if (row < top_rows) return row;
  // With 20 rows, screen rows 0-17 stay in place, 23 and 24 move up by 5 to 18 and 19, and 18-22
  // are not shown.
  if (row >= kScreenRows - kept) return row - (kScreenRows - rows_);
  return -1;
}

std::optional<std::string> SmallTerminalNotice(TerminalSize size) {
  const int columns = Fit(size.columns, kScreenColumns);
  const int rows = Fit(size.rows, kScreenRows);
  if (columns == kScreenColumns && rows == kScreenRows) return std::nullopt;
  std::string hidden;
  if (rows < kScreenRows) {
    // The hidden rows lie between the two shown parts: 20 rows give 19 to 23.
    const int kept = std::min(kKeptBottomRows, rows);
    hidden = Span("row", rows - kept + 1, kScreenRows - kept);
  }
  if (columns < kScreenColumns) {
    if (!hidden.empty()) hidden += " and ";
    hidden += Span("column", columns + 1, kScreenColumns);
  }
  // A size that is not known on one side counts as the screen's there.
  const int terminal_columns = size.columns > 0 ? size.columns : kScreenColumns;
  const int terminal_rows = size.rows > 0 ? size.rows : kScreenRows;
  return "the sysop's terminal is " + std::to_string(terminal_columns) + 'x' + std::to_string(terminal_rows) +
         " and the local screen needs " + std::to_string(kScreenColumns) + 'x' + std::to_string(kScreenRows) +
         ": shown clipped, without " + hidden + ", the status line kept on the bottom rows";
}

}  // namespace tiva
