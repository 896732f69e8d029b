// screen_update.h — a node's screen as the page gets it: the cells that
// changed since the last update, in runs, each cell's character as
// Unicode (its CP437 glyph) and its attribute byte.
#pragma once

#include <string>

#include "board/screen_cells.h"

namespace tiva::web {

// {"type":"screen","node":N,"runs":[[FIRST_CELL,"TEXT",[ATTR,...]],...]}
// with the cells where `now` differs from `shown`; every cell when
// `shown` is null. Cells are numbered row by row from 0. Empty when
// nothing changed.
std::string ScreenUpdate(int node, const board::ScreenCells* shown, const board::ScreenCells& now);

}  // namespace tiva::web
