// user_does.h — the user-does file: one line that tells the other nodes
// what the caller on this node is doing, there from start-up to the end.
#pragma once

#include <cstddef>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// The longest text the file holds; the rest of a longer one is dropped.
inline constexpr std::size_t kUserDoesTextMax = 70;

// What StartDoor writes there.
inline constexpr std::string_view kUserDoesStartText = "Using a door created with TIVA v3.00";

// Replaces UserDoesPath with `text` (its first 70 characters) and a line
// end, keeping other programs out while it is written. Nothing on a
// single-node system (MultiNode 0) or while this node is not known for
// sure (NodeUnknown). A file that cannot be written is not left half
// written (a write that failed removes it) and is told once per run on the
// error stream and in the log (NoteNodeFileProblem); the door goes on.
void WriteUserDoes(DoorState& state, std::string_view text);

// Deletes UserDoesPath, whatever MultiNode says (a file left by an earlier
// run goes too); nothing while NodeUnknown, since the file may be another
// caller's. Failures (no such file, say) are ignored.
void DeleteUserDoes(DoorState& state);

}  // namespace tiva
