// multitasker.h — where the text screen is and whether a multitasker shares
// the machine, and the one place the kit sleeps: giving the rest of a time
// slice back, waiting whole timer ticks, waiting milliseconds. On this
// host the operating system is the multitasker.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

// What may end a sleep before its time: nothing but the clock, input on
// the caller's link, input on the local keyboard only, or input on the
// link or the local keyboard.
enum class WakeOn { kClockOnly, kLink, kLocalKeys, kAnyInput };

// The number of whole 55 ms timer ticks a wait of `ms` milliseconds takes.
constexpr std::uint16_t PauseTicks(std::uint16_t ms) {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(ms + 27) / 55);
}

// Sets ScreenSegment (the colour text buffer, B800h) and MultitaskerPresent
// (true). Runs once at program start, before anything else of the kit.
void DetectEnvironment(DoorState& state);

// Appends every descriptor whose readiness means input may be waiting: the
// local keyboard's (and whatever else the kit waits on).
void CollectWakeDescriptors(DoorState& state, std::vector<int>& fds);

// The kit's one sleep: pushes out what the caller's link holds, brings the
// sysop's terminal up to date, then sleeps until `wake_on` input may be
// waiting or `timeout_ms` milliseconds have passed.
void Sleep(DoorState& state, WakeOn wake_on, int timeout_ms);
// Sleep with the timeout in microseconds, for waits that end well within
// a millisecond as often as not.
void SleepMicroseconds(DoorState& state, WakeOn wake_on, std::int64_t timeout_us);

// With a multitasker: a Sleep on any input until the next timer tick at
// the latest. Without one: nothing.
void ReleaseTimeSlice(DoorState& state);

// The longest an idle wait sleeps when nothing is due sooner: about an
// hour. Nothing is looked at only on waking: what the door must act on
// is input or a hang-up (either ends the sleep at once) or an event the
// call monitor has due, so a thousand idle doors cost the machine nothing.
inline constexpr std::uint32_t kLongestIdleTicks = 65535;

// An idle wait's sleep: on any input, for `ticks_at_most` ticks at the
// most (and kLongestIdleTicks), ending sooner when the call monitor has
// something due. Without a multitasker: nothing.
void IdleUntilDue(DoorState& state, std::uint32_t ticks_at_most = kLongestIdleTicks);

// Waits until `ticks` timer ticks have passed (counted across midnight),
// running `between` (when given) before each sleep. With kAnyInput each
// sleep is an IdleUntilDue for the ticks still to go; otherwise a Sleep to
// the next tick.
void WaitTicks(DoorState& state, std::uint32_t ticks, WakeOn wake_on, const std::function<void()>& between = {});

// Sleeps until `ms` milliseconds have passed on the monotonic clock; only
// the clock ends it.
void WaitMs(DoorState& state, int ms);

}  // namespace tiva
