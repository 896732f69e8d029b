// node_lock.h — one door per node: a door takes its node's lock at start,
// so that a second door started on the same node by mistake (a doubled
// door line, a BBS restarted while a door ran) leaves the node's files to
// the first instead of writing over them.
//
// The lock is an exclusive record lock (an advisory lock the host's file
// system shares between machines, as a BBS directory on a network share
// needs) on the lock file kNodeLockName in the node's directory, the one
// the drop file is in. The kernel drops it when the door's process ends,
// however it ends, so a door that was killed never keeps the node. The
// file itself stays: removing it at the end could let a newcomer lock a
// file that is no longer the one the next door opens. While held, it holds
// the holder's process id and the time it took the lock, for the message;
// blanks once the holder has given it back.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

inline constexpr std::string_view kNodeLockName = "NODELOCK.TIV";

// The lock file's path: NodeDir (or CurrentDir when no drop file set it)
// + kNodeLockName.
std::string NodeLockPath(const DoorState& state);

// Takes the node's lock and writes this process's id and the time into
// the file. When another door holds it: NodeInUse, a message (the local
// screen, the error stream and the log: "node N is in use by process P
// since HH:MM") and the program ends with exit code 0, the exit handler
// then leaving every BBS file as it is. A door started by the holder (an
// external program the first door runs) shares the node with it. Where
// the lock file cannot be made or locked at all (a file system without
// locks, a folder that cannot be written), the door runs unguarded and
// says why.
void TakeNodeLock(DoorState& state);

// Blanks the holder's text and gives the lock back; nothing when none was
// taken.
void ReleaseNodeLock(DoorState& state);

// The text the lock file holds for process `process_id` that took it at
// `hh_mm`, and back: the holder's id (0 when the text names none) and the
// time.
std::string NodeLockText(int process_id, std::string_view hh_mm);
struct NodeLockHolder {
  int process_id = 0;
  std::string since;  // HH:MM, or empty
};
NodeLockHolder ParseNodeLockText(std::string_view text);

}  // namespace tiva
