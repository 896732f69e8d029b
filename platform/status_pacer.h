// status_pacer.h — how often a link looks at its descriptor again for
// carrier, received bytes and the kernel's send queue.
#pragma once

#include <chrono>
#include <cstddef>

namespace tiva {

// A link's status is asked for far more often than it can change. The
// answer is kept and looked at again once kInterval has passed (the clock
// itself is read only every kAsksPerClockRead asks, as reading it costs
// more than the rest of an ask), once kBytesPerLook bytes have gone out
// since the last look (so a caller's key is seen within that much output,
// however fast it goes), and at once after anything that may have changed
// it: the link opened, a byte taken, a wait.
class StatusPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::milliseconds(1);
  static constexpr int kAsksPerClockRead = 16;
  static constexpr std::size_t kBytesPerLook = 256;

  // True when the kept status must be looked at again (then call Checked).
  bool Due() {
    if (expired_ || sent_ >= kBytesPerLook) return true;
    if (++asks_ < kAsksPerClockRead) return false;
    asks_ = 0;
    return Clock::now() - checked_ >= kInterval;
  }
  // True when the next Due is true whatever the time: only the interval
  // can make it so otherwise. Nothing is counted.
  bool Stale() const { return expired_ || sent_ >= kBytesPerLook; }
  // The status has just been looked at.
  void Checked() {
    checked_ = Clock::now();
    expired_ = false;
    asks_ = 0;
    sent_ = 0;
  }
  // `bytes` more went out to the link.
  void Sent(std::size_t bytes) { sent_ += bytes; }
  // The next Due is true whatever the time.
  void Expire() { expired_ = true; }

 private:
  Clock::time_point checked_{};
  int asks_ = 0;
  std::size_t sent_ = 0;
  bool expired_ = true;
};

}  // namespace tiva
