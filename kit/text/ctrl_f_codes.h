// ctrl_f_codes.h — the BBS's Ctrl-F codes: Ctrl-F and one character insert
// a field of the caller's record from EXITINFO.BBS (name, city, counts,
// dates in the caller's format, flags, switches shown as ON or OFF, the
// caller's groups).
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"
#include "kit/util/text.h"

namespace tiva {

// The text of the Ctrl-F code `code` (a to z count as A to Z); empty for
// a code that is not one. Numbers below zero show as "0"; the two ratios
// are exact for every pair of counts and "0" when the divisor is not
// positive.
Text<> CtrlFCode(DoorState& state, std::uint8_t code);

}  // namespace tiva
