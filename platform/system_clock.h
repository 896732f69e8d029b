// system_clock.h — the host's clock shown as the PC timer and calendar.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace tiva {

// A local time of day to the nanosecond.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  long nanoseconds = 0;
};

// The timer count at that time: TicksAtTimeOfDay to the hundredth.
std::uint32_t TicksAt(const TimeOfDay& time);

// Milliseconds from `time` until TicksAt next gives another count (which
// is 0 at midnight); at least 1.
int MillisecondsToNextTickAt(const TimeOfDay& time);

// Local time from CLOCK_REALTIME, so the count starts again at local
// midnight and follows changes of the system time.
class SystemClock : public Clock {
 public:
  std::uint32_t Ticks() override;
  DateTime Now() override;
  int MillisecondsToNextTick() override;
  // From CLOCK_MONOTONIC.
  std::int64_t MonotonicMilliseconds() override;

 private:
  // The local time zone's offset from UTC, looked up at most once a
  // minute: the tick count is read on every key poll, and a full local
  // time conversion each time would cost more than everything else a poll
  // does.
  long utc_offset_ = 0;
  long offset_checked_from_ = 0;  // UTC seconds; the minute it holds for
  long offset_checked_until_ = 0;
};

}  // namespace tiva
