// multitasker.h — where the text screen is and whether a multitasker shares
// the machine, and giving the rest of a time slice back while waiting. On
// this host the operating system is the multitasker.
#pragma once

#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

// Sets ScreenSegment (the colour text buffer, B800h) and MultitaskerPresent
// (true). Runs once at program start, before anything else of the kit.
void DetectEnvironment(DoorState& state);

// Appends every descriptor whose readiness means input may be waiting: the
// local keyboard's (and whatever else the kit waits on).
void CollectWakeDescriptors(DoorState& state, std::vector<int>& fds);

// With a multitasker: pushes what the caller's link holds back, brings the
// sysop's terminal up to date, then sleeps until input may be waiting or
// the next timer tick. Without one: nothing.
void ReleaseTimeSlice(DoorState& state);

}  // namespace tiva
