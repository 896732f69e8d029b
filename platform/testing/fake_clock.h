// fake_clock.h — a clock for tests that stands still until told to move.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace tiva {

// Shows a settable date and time; the tick count is the one the PC timer
// shows at that time of day. Advance moves both and crosses midnight into
// the next calendar day. A tick lasts exactly kMillisecondsPerTick here, and
// a time set with Set is the start of its tick.
class FakeClock : public Clock {
 public:
  FakeClock();  // Saturday 2000-01-01 00:00:00.00
  explicit FakeClock(const DateTime& now) { Set(now); }

  // Sets date and time; Ticks() becomes TicksAtTimeOfDay of that time.
  void Set(const DateTime& now);
  // Moves the clock forward by `ticks` timer ticks.
  void Advance(std::uint32_t ticks);
  // Moves the clock forward by `ms` milliseconds; the tick count moves on
  // each time a whole tick has gone by.
  void AdvanceMilliseconds(std::int64_t ms);

  std::uint32_t Ticks() override { return ticks_; }
  DateTime Now() override { return now_; }
  int MillisecondsToNextTick() override { return kMillisecondsPerTick - into_tick_ms_; }
  int MillisecondsToTicksAhead(std::uint32_t ticks) override;
  std::int64_t MonotonicMilliseconds() override { return monotonic_ms_; }

  static constexpr int kMillisecondsPerTick = 55;

 private:
  void AdvanceTicks(std::uint32_t ticks);

  DateTime now_;
  std::uint32_t ticks_ = 0;
  int into_tick_ms_ = 0;  // milliseconds since the current tick began
  std::int64_t monotonic_ms_ = 0;
};

// The calendar day after `date` (time of day and day of week carried along).
DateTime NextDay(DateTime date);

// A time of day (hour to hundredths) at which the timer shows `ticks`.
void SetTimeOfDayFromTicks(DateTime& time, std::uint32_t ticks);

}  // namespace tiva
