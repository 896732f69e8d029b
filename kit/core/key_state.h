// key_state.h — what the key poll keeps: both sides' key buffers, the
// halves of extended keys under way, and the inactivity timeout's switch
// and hook.
#pragma once

#include <cstdint>
#include <functional>

#include "kit/util/text.h"

namespace tiva {

struct KeyState {
  Text<> LocalKeys;
  Text<> RemoteKeys;
  // Keys that pause everything waiting for keys until the next key; a door
  // may fill it, the kit never does.
  Text<> PauseKeys;
  bool LastKeyLocal = false;
  bool RemotePairPending = false;
  int PendingLocalScan = -1;  // second half of an extended key read before StartDoor
  bool InactivityEnabled = false;
  // Asked once a minute while the caller is idle; true disconnects.
  // Empty means none.
  std::function<bool(std::uint16_t idle_minutes)> InactivityHook;
};

}  // namespace tiva
