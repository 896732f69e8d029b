// kit_init.h — the kit's first start-up stage, run before the door's code.
#pragma once

#include "kit/core/door_state.h"

namespace tiva {

// Finds the program's and the current directory, fills the sysop key table
// and the hooks with their defaults, and points standard output at the
// local screen.
void KitInit(DoorState& state);

}  // namespace tiva
