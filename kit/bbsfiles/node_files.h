// node_files.h — where this node's files for the other nodes live: the
// user-does file and the message file other nodes leave for this one.
#pragma once

#include <string>

#include "kit/core/door_state.h"

namespace tiva {

// Config.RA's NodeFilesDir with a backslash at its end, or SystemDir when
// the field is empty (or holds only blanks).
std::string NodeFilesDir(const DoorState& state);

// NodeFilesDir + "UserDoes." + NodeNumber: the line saying what the caller
// on this node is doing.
std::string UserDoesPath(const DoorState& state);

// NodeFilesDir + "NODE" + NodeNumber + ".RA": messages other nodes leave
// for the caller on this node.
std::string NodeMessagePath(const DoorState& state);

// Tells the sysop (error stream and log) that the node file `path` could
// not be written, and why; only the first such problem of a run is told.
void NoteNodeFileProblem(DoorState& state, std::string_view path, const IoResult& failure);

}  // namespace tiva
