// std_output.h — writing to the program's standard output, which is the
// local screen until the door device is installed and both screens after.
#pragma once

#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// One write statement: the text goes to the current standard output.
void Write(DoorState& state, std::string_view text);
// The text followed by a DOS line end (CR LF), as one write statement.
void WriteLine(DoorState& state, std::string_view text = {});

}  // namespace tiva
