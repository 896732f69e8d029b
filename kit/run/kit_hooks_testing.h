// kit_hooks_testing.h — a DoorState wired the way KitInit wires it, for
// tests that build a state without running the program's start-up.
#pragma once

#include "kit/core/door_state.h"
#include "kit/run/kit_hooks.h"

namespace tiva {

struct HookedDoorState : DoorState {
  explicit HookedDoorState(Platform& p) : DoorState(p) { InstallKitHooks(*this); }
};

}  // namespace tiva
