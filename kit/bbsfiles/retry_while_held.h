// retry_while_held.h — trying a file operation again while another node
// holds the file, for a bounded time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kit/core/door_state.h"
#include "kit/core/multitasker.h"

namespace tiva {

// The wait before try number `attempt`: between half a step and one and a
// half. Doors started together that collide on a file (each one's open
// announces itself, sees the other, and withdraws) would otherwise try
// again at the same moments and collide every time; each process spreads
// its waits its own way, so they soon fall apart.
inline int SpreadRetryStep(DoorState& state, int step_ms, int attempt) {
  if (step_ms < 2 || state.platform.environment == nullptr) return step_ms;
  const auto process = static_cast<std::uint32_t>(state.platform.environment->ProcessId());
  const std::uint32_t mixed = (process * 2654435761u) ^ (static_cast<std::uint32_t>(attempt) * 40503u);
  return step_ms / 2 + static_cast<int>((mixed >> 8) % static_cast<std::uint32_t>(step_ms));
}

// Runs `attempt` (returning a result with ok() and error) and, while it
// fails with an error `held` says another open causes, sleeps about
// `step_ms` (SpreadRetryStep) and runs it again, up to `limit_ms` of sleep
// in all. The sleeps asked for are counted, not the clock read, so the
// bound holds whatever the clock does. Returns the last result.
template <class Attempt, class Held>
auto RetryWhileHeld(DoorState& state, int limit_ms, int step_ms, Attempt attempt, Held held) {
  auto result = attempt();
  for (int waited_ms = 0, tries = 1; !result.ok() && waited_ms < limit_ms && held(result.error); ++tries) {
    const int wait_ms = std::min(SpreadRetryStep(state, step_ms, tries), limit_ms - waited_ms);
    Sleep(state, WakeOn::kClockOnly, wait_ms);
    waited_ms += wait_ms;
    result = attempt();
  }
  return result;
}

}  // namespace tiva
