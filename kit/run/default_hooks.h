// default_hooks.h — what the kit does, unless a door installs its own, when
// the caller's time runs low and when the caller has been idle too long.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

// The caller's warnings with 3, 2 and 1 minutes left, and the time-up
// message at 0 (sent out before the monitor ends the call).
void DefaultTimeLeftHook(DoorState& state, std::uint16_t minutes_left);

// The kit's inactivity hook: warns the caller (prompt 67) at 3 idle
// minutes; at 4 or more says goodbye (prompt 66), lets it leave the modem
// and answers true (disconnect).
bool DefaultInactivityHook(DoorState& state, std::uint16_t idle_minutes);

// What a locked-out caller is shown: the display file LockOut, or, when
// there is none (or a key was still waiting), prompt 37 and a line end.
void DefaultLockOutText(DoorState& state);

}  // namespace tiva
