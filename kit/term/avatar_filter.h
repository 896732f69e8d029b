// avatar_filter.h — the output stage that finds AVATAR codes in written
// text, carries them out on the local screen and passes them to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/core/local_emulation_state.h"
#include "kit/util/text.h"

namespace tiva {

// Takes the next written character. Returns what the next stage should
// see: the character itself, nothing while a code is being read or once it
// has been carried out and sent, or both bytes of a Ctrl-V pair that is
// not a code. State is kept in state.output.LocalEmulation across calls.
Text<> AvatarFilter(DoorState& state, std::uint8_t ch);

// True when AvatarFilter would hand `ch` on unchanged and do nothing else
// (no code under way and `ch` starts none), so a caller may skip it.
bool AvatarPassesOn(const DoorState& state, std::uint8_t ch);
// How many of the first characters of `text` AvatarPassesOn in a row.
std::size_t AvatarPlainRun(const DoorState& state, std::string_view text);

// The operations below act on the screen cells directly, at the local
// cursor position taken as screen coordinates; nothing outside the 80x25
// screen is written and the cursor does not move.

// Shifts the cursor row right by one cell from the cursor on; the last
// cell of the row is lost.
void InsertCell(DoorState& state);
// Shifts the cursor row left by one cell after the cursor; column 80
// becomes a space in RemoteAttr.
void DeleteCell(DoorState& state);
// Ctrl-V 10/11: scrolls a rectangle up or down by a number of lines.
// `code` is the whole 7-byte code. An empty or inverted rectangle changes
// nothing.
enum class ScrollDirection : std::uint8_t { kUp, kDown };
void ScrollArea(DoorState& state, const AvatarCode& code, ScrollDirection direction);
// Ctrl-V 13 attr ch rows columns: fills the area from the cursor with one
// character and sets both attributes to attr.
void FillArea(DoorState& state, const AvatarCode& code);
// Ctrl-V 12 attr rows columns: fills the area from the cursor with spaces
// in attr without blink.
void ClearArea(DoorState& state, const AvatarCode& code);
// Ctrl-V Ctrl-Y len pattern count: writes the pattern `count` times
// through standard output, where it passes the whole output path again.
void RepeatPattern(DoorState& state, const AvatarCode& code);

}  // namespace tiva
