// poll_waiter.h — the program's one sleep, on poll().
#pragma once

#include <cstdint>
#include <span>

#include "platform/waiter.h"

namespace tiva {

// Returns when a descriptor is readable, hung up or in error, when the
// timeout has passed, or when a signal arrives (so SIGTERM and SIGHUP are
// seen at once). Negative descriptors are skipped; a negative timeout
// waits without a time limit. A descriptor that stays hung up makes every
// wait return at once: its owner must stop offering it.
class PollWaiter : public Waiter {
 public:
  void WaitForInput(std::span<const int> fds, int timeout_ms) override;
  void WaitForInputMicroseconds(std::span<const int> fds, std::int64_t timeout_us) override;
};

}  // namespace tiva
