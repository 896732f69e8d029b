// line_input.h — reading a line from standard input: keys from both sides,
// echoed on both screens through standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The characters a line input takes; every other key is ignored.
enum class InputChars : std::uint8_t {
  kAnything,  // every printable character (32-255)
  kDigits,    // 0-9
  // Letters, digits and ! # $ % & ' ( ) - @ ^ _ { } ~ . (not first): a
  // file name, never a path (no separator, drive, space or leading dot).
  kFileName,
};

// How typed characters are shown.
enum class InputEcho : std::uint8_t {
  kShown,
  kMasked,  // each as '*' on both screens, for a password
};

struct InputOptions {
  std::size_t max_length = kInputLineMax;  // more than kInputLineMax counts as kInputLineMax
  InputChars allowed = InputChars::kAnything;
  std::string_view initial = {};  // shown first and editable, as if typed
  InputEcho echo = InputEcho::kShown;
};

// True when `ch` may stand at `position` (0-based) of a line that takes
// `allowed`.
bool InputCharAllowed(InputChars allowed, char ch, std::size_t position);

// A line read as ReadLine reads it, with `options`: at most max_length
// characters, only the allowed ones, starting from `initial` (its
// characters that are not allowed or do not fit are left out), shown or
// masked. Backspace, and Del (the caret is always at the end), rub out the
// last character. The line is never written anywhere but to the door.
Text<> InputLine(DoorState& state, const InputOptions& options);

}  // namespace tiva
