// node_messages.h — messages that other nodes leave for the caller on this
// node, in a text file named after the node, shown whenever the caller's
// screen is cleared.
#pragma once

#include "kit/core/door_state.h"

namespace tiva {

// Shows and removes what waits in NodeMessagePath, then clears the screen
// and looks again, until no message is left. Nothing on a single-node
// system (MultiNode 0), while the node is not known for sure
// (NodeUnknown), or while messages are already being shown.
//
// Each file is read whole and deleted before any of it is shown, so that
// a message another node writes meanwhile starts a new file and is shown
// in the next round rather than deleted unseen. Others are kept from
// writing the file while it is read, so no half-written message is taken.
// A message is text from outside: its control codes run restricted (no
// command, no display file by name, no hang-up, nothing left half-read
// afterwards), and stop keys are put aside while it is shown. Ctrl-A waits
// for Enter (the key poll goes on meanwhile). A file that cannot be deleted
// is shown once, logged once and then left alone for the rest of the run;
// a read error is a run-time error.
void ShowNodeMessages(DoorState& state);

}  // namespace tiva
