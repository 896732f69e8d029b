// screen_save.h — keeping a rectangle of the local screen, with the
// cursor, the colour and the status page, and putting it all back later.
// Only the local screen is involved: nothing is ever sent to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

// The header bytes in front of the cells of a saved block.
inline constexpr std::size_t kScreenBlockHeader = 8;

// One saved region, laid out byte for byte: left column, top row (both
// 1-based), cursor column and row (1-based, within the window), width,
// height, the caller's colour, the status page; then the cells, top row
// first, each a character byte and an attribute byte.
struct ScreenBlock {
  std::vector<std::uint8_t> bytes;

  std::uint8_t Left() const { return bytes[0]; }
  std::uint8_t Top() const { return bytes[1]; }
  std::uint8_t CursorColumn() const { return bytes[2]; }
  std::uint8_t CursorRow() const { return bytes[3]; }
  std::uint8_t Width() const { return bytes[4]; }
  std::uint8_t Height() const { return bytes[5]; }
  std::uint8_t Attr() const { return bytes[6]; }
  std::uint8_t StatusPage() const { return bytes[7]; }
};

// Saves the rectangle of `width` columns and `height` rows from column
// `left`, row `top` (1-based). A rectangle reaching past column 80 or row
// 25 is cut at the edge; one starting off the screen (0, or beyond the
// edge) keeps no cells at all. The cursor, RemoteAttr and StatusPage are
// always kept.
ScreenBlock SaveScreen(DoorState& state, std::uint8_t left, std::uint8_t top, std::uint8_t width, std::uint8_t height);

// Puts a saved block back and frees it: the local cursor, CurrentAttr and
// RemoteAttr as saved, then the cells; a whole 80x25 screen also redraws
// the saved status page. A block whose cells do not match its size, or
// whose rectangle does not fit the screen, is refused: nothing changes.
// True when the block was put back.
bool RestoreScreen(DoorState& state, ScreenBlock&& block);

// Clears the local screen alone (the caller's screen is left as it is),
// for a program that is to have it to itself.
void ClearLocalScreen(DoorState& state);

}  // namespace tiva
