// call_monitor.h — watching the call from inside every key poll: timer
// ticks counted into call minutes and idle time, carrier loss (and the
// host's hang-up signal), the caller's time running out, and the time and
// clock fields of the status line kept current.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

// Timer ticks that count as one minute (18.2 ticks a second).
inline constexpr std::uint16_t kTicksPerMinute = 1092;

// A MinutesLeft above this has gone below zero and wrapped: the time is up.
inline constexpr std::uint16_t kMinutesLeftWrapped = 60000;

// One run: counts the ticks since the last run; ends the program (log line
// "Carrier lost.", exit code 0) when the carrier is gone on a remote call
// or the host asked for a hang-up; counts every whole minute down through
// TimeLeftHook and ends the program when the time is used up; refreshes
// page 1's time and chat label or page 4's clock when they are stale.
void CallMonitor(DoorState& state);

// Adds the ticks since the last run to IdleTicks (while InactivityEnabled)
// and MinuteTicks (unless TimeFrozen). The first run, and a run after the
// count went back (midnight), only note the count.
void CountTicks(DoorState& state);

// Ticks from now until a run of the monitor next has work that the clock
// alone brings: a whole minute to count, the inactivity check, page 4's
// clock; the last tick before midnight at the latest, since a run across
// midnight only notes the count. At least 1; far more when nothing is
// due, or before the door has started.
std::uint32_t TicksToNextEvent(DoorState& state);

// Gives (`minutes` > 0) or takes (< 0) call time one minute at a time,
// running the monitor after each step. Never ends the call itself: time
// taken down to 0 is acted on when the next minute passes.
void AdjustTime(DoorState& state, std::int16_t minutes);

}  // namespace tiva
