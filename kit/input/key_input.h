// key_input.h — the key poll that is the kit's heartbeat, and the waits
// built on it. Both keyboards become one stream of PC key codes: a plain
// key is one character, an extended key NUL and its scan code.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"
#include "kit/core/multitasker.h"

namespace tiva {

// Keys are read into a side's buffer only while it is shorter than this.
inline constexpr std::size_t kKeyBufferLimit = 250;

// Scan codes of the function keys, which switch the status-line page.
inline constexpr std::uint8_t kScanF1 = 0x3B;
inline constexpr std::uint8_t kScanF7 = 0x41;
inline constexpr std::uint8_t kScanF8 = 0x42;
inline constexpr std::uint8_t kScanF9 = 0x43;
inline constexpr std::uint8_t kScanF10 = 0x44;

// How long the caller's terminal has to finish what it started with ESC:
// the character after ESC (ten waits of 10 ms), and the one after ESC "["
// (a stalled sequence must not hold the door).
inline constexpr int kEscFollowUpMs = 100;
inline constexpr int kEscFollowUpWaitMs = 10;
inline constexpr int kEscSequenceEndMs = 300;

// Status checks allowed for the second byte of a caller's NUL pair.
inline constexpr int kNulFollowUpChecks = 255;

// One heartbeat: runs the call monitor, reads at most one key from each
// side into its buffer (sysop hot keys and F1-F10 are acted on, the
// caller's escape sequences and control keys turned into PC keys), checks
// inactivity; true when a key is waiting in either buffer. May end the
// program (carrier lost, time up, inactivity). Before StartDoor it only
// looks at the local keyboard.
bool PollKeys(DoorState& state);

// Waits for a key and returns its next character (an extended key gives
// NUL on one call and its scan code on the next). The local key wins when
// both sides have typed, except between the halves of a caller's pair.
std::uint8_t WaitKey(DoorState& state);

// Waits about `ms` milliseconds in whole 55 ms ticks, polling all along;
// before StartDoor it just sleeps that long.
void PauseMs(DoorState& state, std::uint16_t ms);

// Discards every waiting key.
void FlushKeys(DoorState& state);

}  // namespace tiva
