// view_layout.h — where the rows and columns of a door's 80x25 screen go on
// the sysop's terminal, whatever its size.
#pragma once

#include <string>
#include <vector>

namespace tiva::console {

// What one terminal row shows.
enum class RowKind { kScreen, kInfo };

struct TerminalRow {
  RowKind kind = RowKind::kScreen;
  int screen_row = 0;  // 0-based, for kScreen
  bool operator==(const TerminalRow&) const = default;
};

// The terminal rows from the top, as many as are used (rows below them stay
// blank), and how many of the screen's columns fit.
struct ViewLayout {
  std::vector<TerminalRow> rows;
  int columns = 0;
  // True when part of the screen cannot be shown.
  bool clipped = false;
};

// The status line (the screen's two bottom rows) always keeps its place at
// the terminal's bottom. A terminal with a row to spare below the screen
// shows an info line there; a smaller one shows the screen's top-left
// corner with the info line just above the status rows. A size of 0 (not
// known) counts as 80x25.
ViewLayout LayOut(int terminal_columns, int terminal_rows);

// The info line's text: the detach key, and on a clipped view how much of
// the screen shows.
std::string InfoLine(const ViewLayout& layout, int terminal_columns, int terminal_rows);

}  // namespace tiva::console
