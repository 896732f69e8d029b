// line_input.h — reading a line from standard input: keys from both sides,
// echoed on both screens through standard output.
#pragma once

#include <cstddef>

#include "kit/core/door_state.h"
#include "kit/util/text.h"

namespace tiva {

// A line holds at most this many typed characters; the device's 128-byte
// buffer needs the other two for its carriage return and line feed.
inline constexpr std::size_t kInputLineMax = 126;

// Reads keys with WaitKey until a carriage return: printable characters
// (32-255) are echoed and stored, a backtick echoed twice so that it shows
// once; Backspace rubs out the last one; extended keys and other control
// characters are ignored, and so is every character past kInputLineMax.
// Ends the echo with a line end and returns the line without it.
Text<> ReadInputLine(DoorState& state);

// What a door's read of a line from standard input does: ReadInputLine,
// then one PollKeys, as after every transfer of the door device.
Text<> ReadLine(DoorState& state);

}  // namespace tiva
