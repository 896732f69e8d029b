// screen_cells.h — a copy of a door's 80x25 screen: character and attribute
// of each cell, row by row, as the door's screen file holds them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

namespace tiva::board {

using ScreenCells = std::array<std::uint8_t, kScreenBytes>;

}  // namespace tiva::board
