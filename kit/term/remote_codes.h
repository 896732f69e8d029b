// remote_codes.h — colour, cursor and clear operations that change the
// local screen and send the same change to the caller as ANSI, AVATAR or,
// for a plain terminal, ordinary characters.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

// The colour a cleared screen takes on both sides: cyan on black.
inline constexpr std::uint8_t kClearedAttr = 3;

// Sends CurrentAttr to the caller when it differs from RemoteAttr, then
// records it as RemoteAttr (a plain terminal gets nothing and keeps it).
void SendColour(DoorState& state);

// Foreground colour 0-15 (16 and up also set blink); blink is cleared
// otherwise. Sent once the door runs with a colour terminal.
void SetForeground(DoorState& state, std::uint8_t colour);
// Background colour 0-7; blink and intensity are kept.
void SetBackground(DoorState& state, std::uint8_t colour);
void LowIntensity(DoorState& state);
void HighIntensity(DoorState& state);

// Moves the cursor on both screens to a 1-based column and row (0 counts
// as 1; rows 24 and 25 are out of reach while the status line is shown).
// Nothing is sent when the cursor is already there.
void MoveCursor(DoorState& state, std::uint8_t column, std::uint8_t row);

// Clears both screens to cyan on black and homes the cursor; then, once
// the door runs, shows what other nodes left for this one
// (hooks.term.ShowNodeMessages).
void ClearScreen(DoorState& state);
// Clears from the cursor to the end of its line on both screens.
void ClearToEol(DoorState& state);

// Writes `ch` `count` times through standard output, as one AVATAR repeat
// code when the caller has AVATAR and the count is 3 or more.
void RepeatOut(DoorState& state, char ch, std::uint8_t count);

// The local cursor position, 1-based within the current local window.
std::uint8_t CursorColumn(const DoorState& state);
std::uint8_t CursorRow(const DoorState& state);

}  // namespace tiva
