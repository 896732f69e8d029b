#include "kit/text/stop_keys.h"

#include "kit/core/multitasker.h"
#include "kit/input/key_input.h"
#include "kit/term/link.h"

namespace tiva {

namespace {

// A key taken to be looked at goes back where it came from, so that the
// next WaitKey returns it again.
void PutKeyBack(DoorState& state, char key) {
  Text<>& side = state.keys.LastKeyLocal ? state.keys.LocalKeys : state.keys.RemoteKeys;
  side.Insert(0, std::string_view(&key, 1));
}

}  // namespace

void SetStopKeys(DoorState& state, std::string_view keys) {
  state.text.StopKeys = keys;
  if (!state.LocalMode) WaitOutputDrained(state);
}

bool StopKeyPressed(DoorState& state) {
  if (state.text.StopKeys.empty()) return PollKeys(state);
  if (OutputStopped(state)) return true;
  if (!PollKeys(state)) return false;
  const std::uint8_t key = WaitKey(state);
  if (key == 0) {
    WaitKey(state);  // the scan code goes with its NUL
    return false;
  }
  const char ch = static_cast<char>(key);
  if (state.text.StopKeys.view().find(ch) == std::string_view::npos) return false;
  PutKeyBack(state, ch);
  return true;
}

std::uint8_t WaitStopKey(DoorState& state) {
  while (!StopKeyPressed(state)) IdleUntilDue(state);
  const std::uint8_t key = WaitKey(state);
  // What the modem still holds would go on scrolling past the caller.
  if (!state.LocalMode) ClearOutput(state);
  state.text.StopKeys.clear();
  return key;
}

std::uint8_t WaitForKey(DoorState& state, std::string_view keys) {
  for (;;) {
    std::uint8_t key = WaitKey(state);
    if (key == 0) {
      WaitKey(state);
      key = 0;
    }
    if (keys.find(static_cast<char>(key)) != std::string_view::npos) return key;
  }
}

}  // namespace tiva
