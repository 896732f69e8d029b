// clock.h — the timer tick counter and the calendar clock.
#pragma once

#include <cstdint>

namespace tiva {

// The PC timer runs at 1193180 / 65536 Hz, about 18.2 ticks per second, and
// its count starts again at local midnight.
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

struct DateTime {
  int year = 2000;      // four digits
  int month = 1;        // 1..12
  int day = 1;          // 1..31
  int day_of_week = 6;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Ticks at a hundredth of a second since midnight (what the timer shows
// then), worked out in whole numbers; a day's end or later is clamped to
// its last tick.
std::uint32_t TicksAtHundredthOfDay(std::int64_t hundredths);

// Ticks of a time of day to the hundredth (what the timer shows then).
std::uint32_t TicksAtTimeOfDay(int hour, int minute, int second, int hundredths);

// Elapsed ticks from `earlier` to `later`, allowing for one midnight wrap.
std::uint32_t TicksBetween(std::uint32_t earlier, std::uint32_t later);

class Clock {
 public:
  virtual ~Clock() = default;
  // Ticks since local midnight, 0 .. kTicksPerDay - 1.
  virtual std::uint32_t Ticks() = 0;
  // Local date and time now.
  virtual DateTime Now() = 0;
  // Milliseconds until the tick count next changes (at least 1).
  virtual int MillisecondsToNextTick() = 0;
  // Milliseconds from an arbitrary start, never going back (not even at
  // midnight or when the system time is set): for waits shorter than a tick.
  virtual std::int64_t MonotonicMilliseconds() = 0;
};

}  // namespace tiva
