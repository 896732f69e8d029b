// terminal_layout.h — where the 80x25 local screen sits on a sysop's
// terminal of any size.
#pragma once

#include <optional>
#include <string>

#include "platform/screen.h"

namespace tiva {

// The bottom rows of the screen that a short terminal still shows on its
// own bottom rows: the kit's status line lives there.
inline constexpr int kKeptBottomRows = 2;

// A terminal's size in character cells; 0 where it is not known (a pipe,
// or a terminal that never had a size set).
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The screen is drawn from the terminal's top left corner. A terminal at
// least 80x25 shows all of it (the rest stays blank). A narrower one cuts
// the columns on the right; a shorter one shows the screen's first rows
// down to two rows above its bottom, and on those two the screen's last
// two, so the status line is never lost. An unknown size counts as 80x25.
class TerminalLayout {
 public:
  TerminalLayout() = default;  // the whole screen
  explicit TerminalLayout(TerminalSize size);

  // Columns 0 .. Columns()-1 of each shown row are drawn.
  int Columns() const { return columns_; }
  // The terminal row (0-based) that shows screen row `row`; -1 when the row
  // is not shown.
  int TerminalRow(int row) const;
  bool Shows(int column, int row) const { return column >= 0 && column < columns_ && TerminalRow(row) >= 0; }
  bool Clipped() const { return columns_ < kScreenColumns || rows_ < kScreenRows; }
  bool operator==(const TerminalLayout&) const = default;

 private:
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;  // terminal rows in use
};

// The one line that tells the sysop, at start, that the terminal is too
// small for the whole screen and what is not shown; nothing when it is big
// enough or its size is not known.
std::optional<std::string> SmallTerminalNotice(TerminalSize size);

}  // namespace tiva
