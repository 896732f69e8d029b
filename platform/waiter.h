// waiter.h — the one place where the program sleeps.
#pragma once

#include <cstdint>
#include <span>

namespace tiva {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Sleeps until one of `fds` is readable (or hung up) or `timeout_ms`
  // milliseconds have passed, whichever comes first.
  virtual void WaitForInput(std::span<const int> fds, int timeout_ms) = 0;
  // The same for waits shorter than a millisecond matters to (a negative
  // timeout waits without a limit). A waiter that cannot sleep that finely
  // sleeps the whole milliseconds it spans.
  virtual void WaitForInputMicroseconds(std::span<const int> fds, std::int64_t timeout_us) {
    WaitForInput(fds, timeout_us < 0 ? -1 : static_cast<int>((timeout_us + 999) / 1000));
  }
};

}  // namespace tiva
