// control_codes.h — the control-code expander: every character written to
// standard output passes through it after the AVATAR filter, and what it
// returns is what both screens get. Backtick codes, Ctrl-F and Ctrl-K
// codes and a few single control characters are replaced by data or
// carried out; state kept in DoorState::Codes lets a code be split across
// any number of writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/core/control_code_state.h"
#include "kit/core/door_state.h"
#include "kit/util/text.h"

namespace tiva {

// Takes one character and returns the text to write in its place (often
// empty, never expanded again). May set colours, move the cursor, clear,
// wait for Enter, pause, or show a display file, all of which write
// through standard output and so re-enter the expander; whatever started
// an action is cleared before it starts.
Text<> ExpandCodeChar(DoorState& state, std::uint8_t ch);

// What `code` followed by `ch` would insert, worked out on a copy of the
// expander's options with no code under way and without carrying out any
// action. Centred lines are measured with it.
Text<> MeasureCodeChar(DoorState& state, std::uint8_t code, std::uint8_t ch);

// How many of the first characters of `text` the expander would hand on
// as they are, doing nothing else: none while a code is under way, and up
// to the first character that is or starts a code.
std::size_t PlainCodeRun(const DoorState& state, std::string_view text);

// While it lives, text is expanded restricted (colours and data, but no
// command, no display file by name, no hang-up) and from a clean start;
// afterwards the expander is put back as it was, so a code the shown text
// left unfinished cannot swallow what is written next. For text that
// comes from outside the system, such as a message from another node.
class RestrictedCodes {
 public:
  explicit RestrictedCodes(DoorState& state);
  ~RestrictedCodes();
  RestrictedCodes(const RestrictedCodes&) = delete;
  RestrictedCodes& operator=(const RestrictedCodes&) = delete;

 private:
  DoorState& state_;
  ControlCodeState saved_;
};

}  // namespace tiva
