#include "kit/input/key_input.h"

#include "kit/core/program_end.h"
#include "kit/util/multitasker.h"
#include "platform/clock.h"

namespace tiva {

namespace {

void PollLocalKey(DoorState& state) {
  Keyboard& keyboard = *state.platform.keyboard;
  if (!keyboard.KeyWaiting() || state.LocalKeys.size() >= kKeyBufferLimit) return;
  const Key key = keyboard.ReadKey();
  if (!key.Extended()) {
    state.LocalKeys += static_cast<char>(key.ch);
    return;
  }
  state.LocalKeys += '\0';
  state.LocalKeys += static_cast<char>(key.scan);
}

std::uint8_t TakeFirst(Text<>& keys) {
  const std::uint8_t ch = keys.Byte(0);
  keys.Erase(0);
  return ch;
}

// Waits for the next local key before the door has started.
std::uint8_t WaitLocalKeyBeforeStart(DoorState& state) {
  if (state.PendingLocalScan >= 0) {
    const auto scan = static_cast<std::uint8_t>(state.PendingLocalScan);
    state.PendingLocalScan = -1;
    return scan;
  }
  while (!state.platform.keyboard->KeyWaiting()) ReleaseTimeSlice(state);
  const Key key = state.platform.keyboard->ReadKey();
  if (key.Extended()) state.PendingLocalScan = key.scan;
  return key.ch;
}

}  // namespace

bool PollKeys(DoorState& state) {
  if (!state.DoorStarted) return state.platform.keyboard->KeyWaiting();
  // A hang-up or termination signal ends the call; the exit handler still
  // writes the drop file back.
  if (state.platform.hangup_requested()) Halt(0);
  PollLocalKey(state);
  return !state.LocalKeys.empty() || !state.RemoteKeys.empty();
}

std::uint8_t WaitKey(DoorState& state) {
  if (!state.DoorStarted) return WaitLocalKeyBeforeStart(state);
  while (!PollKeys(state)) ReleaseTimeSlice(state);
  if (state.LocalKeys.empty()) {
    state.LastKeyLocal = false;
    return TakeFirst(state.RemoteKeys);
  }
  state.LastKeyLocal = true;
  return TakeFirst(state.LocalKeys);
}

void PauseMs(DoorState& state, std::uint16_t ms) {
  const std::uint32_t ticks = PauseTicks(ms);
  Clock& clock = *state.platform.clock;
  const std::uint32_t start = clock.Ticks();
  // Elapsed ticks are measured, so a pause across midnight (when the count
  // starts again at 0) still ends on time.
  while (TicksBetween(start, clock.Ticks()) < ticks) {
    if (state.DoorStarted) PollKeys(state);
    ReleaseTimeSlice(state);
  }
}

void FlushKeys(DoorState& state) {
  while (PollKeys(state)) WaitKey(state);
}

}  // namespace tiva
