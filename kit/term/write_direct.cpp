#include "kit/term/write_direct.h"

#include <algorithm>

#include "kit/core/program_end.h"

namespace tiva {

void WriteDirect(DoorState& state, std::uint8_t column, std::uint8_t row, std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), kScreenColumns));
  if (row >= kScreenRows) RunError(dos_error::kInvalidScreenRow);
  // Past the right edge there is no room at all; taking 80 - column as an
  // unsigned count there would wrap round to a huge length instead.
  if (column >= kScreenColumns) return;
  const std::size_t room = static_cast<std::size_t>(kScreenColumns - column);
  if (text.size() > room) text = text.substr(0, room);
  // The host has one screen buffer whatever ScreenSegment says.
  Screen& screen = *state.platform.screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.PutCell(column + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), state.output.CurrentAttr);
  }
}

}  // namespace tiva
