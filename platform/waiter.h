// waiter.h — the one place where the program sleeps.
#pragma once

#include <span>

namespace tiva {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Sleeps until one of `fds` is readable (or hung up) or `timeout_ms`
  // milliseconds have passed, whichever comes first.
  virtual void WaitForInput(std::span<const int> fds, int timeout_ms) = 0;
};

}  // namespace tiva
