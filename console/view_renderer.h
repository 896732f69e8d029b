// view_renderer.h — the bytes that keep the sysop's terminal showing a
// door's screen through a ViewLayout: everything at first, then only the
// cells that changed.
#pragma once

#include <cstdint>
#include <string>

#include "board/screen_cells.h"
#include "console/view_layout.h"

namespace tiva::console {

using board::ScreenCells;

// Remembers what the terminal shows. Cell bytes are drawn as their code
// page 437 glyphs in UTF-8 and attributes as SGR colours, so nothing in the
// screen file reaches the terminal as a control byte. Pure: it does no I/O.
class ViewRenderer {
 public:
  // Starts over with `layout`: the next Render clears the terminal and
  // draws everything, with `info` (ASCII) on the layout's info row.
  void Reset(ViewLayout layout, std::string info);

  // The bytes that bring the terminal up to `cells` (80x25 of character
  // and attribute, row by row); empty when nothing it shows has changed.
  std::string Render(const ScreenCells& cells);

 private:
  void DrawInfo(std::string& out, int terminal_row);
  void MoveTo(std::string& out, int column, int row);
  void SetAttr(std::string& out, std::uint8_t attr);

  ViewLayout layout_ = LayOut(kScreenColumns, kScreenRows);
  std::string info_;
  ScreenCells shown_{};
  bool valid_ = false;
  // Where the terminal's cursor is; not known after a row's last cell.
  bool position_known_ = false;
  int column_ = 0;
  int row_ = 0;
  int attr_ = -1;  // -1: the terminal's own colours
};

}  // namespace tiva::console
