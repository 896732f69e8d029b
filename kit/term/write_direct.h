// write_direct.h — writing a text straight into the local screen's cells,
// as the status line does: no cursor, window, wrapping or caller output.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Places `text` (at most 80 characters, and never past the right edge) in
// `row` from `column`, both counted from 0, in state.output.CurrentAttr. A column
// of 80 or more writes nothing; a row above 24 ends the program with
// run-time error 255.
void WriteDirect(DoorState& state, std::uint8_t column, std::uint8_t row, std::string_view text);

}  // namespace tiva
