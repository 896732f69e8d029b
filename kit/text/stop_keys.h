// stop_keys.h — the keys that cut long output short, and the plain wait
// for one key out of a set. StopKeys empty: nothing stops output; first
// character NUL: output has been stopped by one of the keys after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Makes `keys` the stop-key set (empty: none). Unless the caller is local,
// first waits until what was written so far has left the modem, so that
// earlier output cannot be cut short by the new keys.
void SetStopKeys(DoorState& state, std::string_view keys);

// Whether output is to stop now. With no stop keys: whether any key is
// waiting (none is taken). Otherwise one waiting key is looked at: a stop
// key is put back for the next WaitKey and gives true; any other key
// (both halves of an extended one) is discarded.
bool StopKeyPressed(DoorState& state);

// Waits until StopKeyPressed, takes that key, purges what the modem still
// holds (unless local) and empties the stop-key set; the key is the result.
std::uint8_t WaitStopKey(DoorState& state);

// Waits for a key that occurs in `keys` (exact, no case folding) and
// returns it; every other key is discarded. An extended key counts as NUL.
std::uint8_t WaitForKey(DoorState& state, std::string_view keys);

}  // namespace tiva
