#include "platform/testing/fake_clock.h"

#include <algorithm>
#include <cmath>

namespace tiva {

namespace {
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}
}  // namespace

DateTime NextDay(DateTime date) {
  date.day_of_week = (date.day_of_week + 1) % 7;
  if (++date.day > DaysInMonth(date.year, date.month)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

void SetTimeOfDayFromTicks(DateTime& time, std::uint32_t ticks) {
  // Rounding the tick's start up to the next hundredth keeps the time inside
  // the same tick (a tick lasts about 5.5 hundredths), so the time maps back
  // to exactly this tick count.
  auto hundredths = static_cast<std::int64_t>(std::ceil(ticks * 100.0 / kTicksPerSecond));
  // The day's last tick starts less than a hundredth before midnight.
  constexpr std::int64_t kLastHundredth = 24 * 3600 * 100 - 1;
  if (hundredths > kLastHundredth) hundredths = kLastHundredth;
  time.hundredths = static_cast<int>(hundredths % 100);
  const std::int64_t seconds = hundredths / 100;
  time.second = static_cast<int>(seconds % 60);
  time.minute = static_cast<int>(seconds / 60 % 60);
  time.hour = static_cast<int>(seconds / 3600);
}

FakeClock::FakeClock() { Set(DateTime{}); }

void FakeClock::Set(const DateTime& now) {
  now_ = now;
  ticks_ = TicksAtTimeOfDay(now.hour, now.minute, now.second, now.hundredths);
  into_tick_ms_ = 0;
}

void FakeClock::Advance(std::uint32_t ticks) {
  monotonic_ms_ += std::int64_t{ticks} * kMillisecondsPerTick;
  AdvanceTicks(ticks);
}

void FakeClock::AdvanceMilliseconds(std::int64_t ms) {
  if (ms <= 0) return;
  monotonic_ms_ += ms;
  const std::int64_t into_tick = into_tick_ms_ + ms;
  into_tick_ms_ = static_cast<int>(into_tick % kMillisecondsPerTick);
  AdvanceTicks(static_cast<std::uint32_t>(into_tick / kMillisecondsPerTick));
}

int FakeClock::MillisecondsToTicksAhead(std::uint32_t ticks) {
  // Midnight, when the count starts again, comes first if it is nearer.
  const std::uint32_t to_midnight = kTicksPerDay - ticks_;
  const std::uint32_t ahead = std::max<std::uint32_t>(1, std::min(ticks, to_midnight));
  return MillisecondsToNextTick() + static_cast<int>(ahead - 1) * kMillisecondsPerTick;
}

void FakeClock::AdvanceTicks(std::uint32_t ticks) {
  std::uint64_t total = std::uint64_t{ticks_} + ticks;
  while (total >= kTicksPerDay) {
    total -= kTicksPerDay;
    now_ = NextDay(now_);
  }
  ticks_ = static_cast<std::uint32_t>(total);
  SetTimeOfDayFromTicks(now_, ticks_);
}

}  // namespace tiva
