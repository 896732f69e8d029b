// key_input.h — the key poll that is the kit's heartbeat, and the waits
// built on it. Both keyboards become one stream of PC key codes: a plain
// key is one character, an extended key NUL and its scan code.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

// Keys are read into a side's buffer only while it is shorter than this.
inline constexpr std::size_t kKeyBufferLimit = 250;

// One heartbeat: reads a key from each side into its buffer; true when a
// key is waiting in either buffer. Before StartDoor it only looks at the
// local keyboard.
bool PollKeys(DoorState& state);

// Waits for a key and returns its next character (an extended key gives
// NUL on one call and its scan code on the next).
std::uint8_t WaitKey(DoorState& state);

// Waits about `ms` milliseconds in whole 55 ms ticks, polling all along.
void PauseMs(DoorState& state, std::uint16_t ms);

// Discards every waiting key.
void FlushKeys(DoorState& state);

// The number of ticks PauseMs waits for `ms` milliseconds.
constexpr std::uint16_t PauseTicks(std::uint16_t ms) {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(ms + 27) / 55);
}

}  // namespace tiva
