// local_ansi.h — the last output stage: shows each character on the local
// screen, carrying out ANSI escape sequences instead of printing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Takes the next character for the local screen. Escape sequences may be
// split anywhere across calls; their state lives in state.output.LocalEmulation.
// Colour changes are taken as already sent to the caller (RemoteAttr
// follows CurrentAttr).
void LocalChar(DoorState& state, std::uint8_t ch);

// How many of the first characters of `text` LocalChar would simply print
// (no escape sequence under way or started, no insert mode): those may be
// shown with one LocalRun.
std::size_t LocalPlainRun(const DoorState& state, std::string_view text);
// Shows characters that LocalPlainRun counted, as LocalChar would one by
// one.
void LocalRun(DoorState& state, std::string_view text);

// Writes text to the local screen as it is, through SavedOutput (the local
// console until the door device took over standard output).
void WriteSaved(DoorState& state, std::string_view text);

}  // namespace tiva
