// start_door.h — the kit's second start-up stage, the door's first act.
#pragma once

#include "kit/core/door_state.h"

namespace tiva {

// Reads the BBS's files, detects the BBS (ending the program when there is
// none), opens the link for a remote caller and prepares both screens.
// Runs once: a second call returns at once and changes nothing.
void StartDoor(DoorState& state);

}  // namespace tiva
