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

// Milliseconds from `time` until TicksAt has moved on `ticks` times, or
// until midnight if that comes first; at least 1.
int MillisecondsToTicksAheadAt(const TimeOfDay& time, std::uint32_t ticks);

// The date and time from CLOCK_REALTIME in the local zone, so the count
// starts again at local midnight and follows changes of the system time
// and zone. The tick count is read on every key poll, so it costs little:
// the monotonic clock (which the C library reads without a system call)
// plus the local time of day's offset from it, worked out again at every
// whole local minute (a zone changes on whole minutes, and a change of
// the system time is seen within one), in whole numbers. The coarse
// monotonic clock is cheaper still, but it lags by more than its step at
// times, and a count that changes late makes a wait for the next tick
// last two: it only tells that a reading lies well inside the tick read
// last, where the count is known without the fine clock.
class SystemClock : public Clock {
 public:
  std::uint32_t Ticks() override;
  DateTime Now() override;
  int MillisecondsToNextTick() override;
  int MillisecondsToTicksAhead(std::uint32_t ticks) override;
  // From CLOCK_MONOTONIC.
  std::int64_t MonotonicMilliseconds() override;

 private:
  // The local time of day in nanoseconds for a monotonic reading.
  std::int64_t NanosecondOfDay(std::int64_t monotonic_ns);

  std::int64_t day_offset_ns_ = 0;       // local time of day minus monotonic time
  std::int64_t offset_due_ns_ = 0;       // monotonic time at which to work it out again
  std::uint32_t last_ticks_ = 0;         // the count as last read from the fine clock
  std::int64_t same_tick_until_ns_ = 0;  // before this monotonic time it is still the count
};

}  // namespace tiva
