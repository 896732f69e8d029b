// retry_while_held.h — trying a file operation again while another node
// holds the file, for a bounded time.
#pragma once

#include <algorithm>

#include "kit/core/door_state.h"
#include "kit/core/multitasker.h"

namespace tiva {

// Runs `attempt` (returning a result with ok() and error) and, while it
// fails with an error `held` says another open causes, sleeps `step_ms`
// and runs it again, up to `limit_ms` of sleep in all. The sleeps asked
// for are counted, not the clock read, so the bound holds whatever the
// clock does. Returns the last result.
template <class Attempt, class Held>
auto RetryWhileHeld(DoorState& state, int limit_ms, int step_ms, Attempt attempt, Held held) {
  auto result = attempt();
  for (int waited_ms = 0; !result.ok() && waited_ms < limit_ms && held(result.error);) {
    const int wait_ms = std::min(step_ms, limit_ms - waited_ms);
    Sleep(state, WakeOn::kClockOnly, wait_ms);
    waited_ms += wait_ms;
    result = attempt();
  }
  return result;
}

}  // namespace tiva
