// local_ansi.h — the last output stage: shows text on the local screen,
// carrying out ANSI escape sequences instead of printing them. The bytes
// are read by the AnsiParser kept in state.output.LocalEmulation; what
// each sequence does to the screen is decided here.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Shows `text` on the local screen. Escape sequences may be split anywhere
// across calls. Runs of text reach the screen whole, except in AVATAR
// insert mode, which opens a cell before each shown character. Colour
// changes are taken as already sent to the caller (RemoteAttr follows
// CurrentAttr).
void LocalText(DoorState& state, std::string_view text);
// LocalText for one character.
void LocalChar(DoorState& state, std::uint8_t ch);

// Writes text to the local screen as it is, through SavedOutput (the local
// console until the door device took over standard output).
void WriteSaved(DoorState& state, std::string_view text);

}  // namespace tiva
