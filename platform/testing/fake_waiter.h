// fake_waiter.h — a waiter for tests: it never sleeps, it records each wait
// and lets time pass on a fake clock instead.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/testing/fake_clock.h"
#include "platform/waiter.h"

namespace tiva {

class FakeWaiter : public Waiter {
 public:
  struct Call {
    std::vector<int> fds;
    int timeout_ms = 0;  // a wait under a millisecond counts as one
    std::int64_t timeout_us = 0;
  };

  // With a clock, every wait lets its whole timeout pass on it (no input
  // ever comes early), so loops that wait for time to pass make progress. A
  // wait without a timeout (negative) lasts until the next tick.
  explicit FakeWaiter(FakeClock* clock = nullptr) : clock_(clock) {}

  void WaitForInput(std::span<const int> fds, int timeout_ms) override {
    WaitForInputMicroseconds(fds, timeout_ms < 0 ? -1 : std::int64_t{timeout_ms} * 1000);
  }

  // The fake clock counts whole milliseconds: a shorter wait lets one pass.
  void WaitForInputMicroseconds(std::span<const int> fds, std::int64_t timeout_us) override {
    const int timeout_ms = timeout_us < 0 ? -1 : static_cast<int>((timeout_us + 999) / 1000);
    calls.push_back(Call{std::vector<int>(fds.begin(), fds.end()), timeout_ms, timeout_us});
    if (clock_ != nullptr) {
      int passes = timeout_ms < 0 ? clock_->MillisecondsToNextTick() : timeout_ms;
      if (wake_early_ms >= 0 && wake_early_ms < passes) passes = wake_early_ms;
      wake_early_ms = -1;
      clock_->AdvanceMilliseconds(passes);
    }
    if (on_wait) on_wait();
  }

  std::vector<Call> calls;
  // Runs after each wait (after the clock moved): a test may deliver keys
  // or drop carrier at the moment the program sleeps.
  std::function<void()> on_wait;
  // When not negative, the next wait ends after this long at the most, as
  // when input comes (then it is negative again).
  int wake_early_ms = -1;

 private:
  FakeClock* clock_;
};

}  // namespace tiva
