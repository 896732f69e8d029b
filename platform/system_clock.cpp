#include "platform/system_clock.h"

#include <time.h>

#include <cmath>

namespace tiva {

namespace {

constexpr long kNanosecondsPerHundredth = 10'000'000;
constexpr std::int64_t kHundredthsPerDay = 24 * 3600 * 100;

std::int64_t HundredthsOfDay(const TimeOfDay& time) {
  return ((time.hour * 60 + time.minute) * 60 + time.second) * std::int64_t{100} +
         time.nanoseconds / kNanosecondsPerHundredth;
}

std::uint32_t TicksAtHundredth(std::int64_t hundredths) {
  if (hundredths >= kHundredthsPerDay) return 0;  // midnight: the count starts again
  const auto h = static_cast<int>(hundredths);
  return TicksAtTimeOfDay(h / 360000, h / 6000 % 60, h / 100 % 60, h % 100);
}

struct LocalNow {
  struct tm calendar {};
  long nanoseconds = 0;
};

LocalNow ReadLocalNow() {
  LocalNow now;
  struct timespec real {};
  clock_gettime(CLOCK_REALTIME, &real);
  localtime_r(&real.tv_sec, &now.calendar);
  now.nanoseconds = real.tv_nsec;
  return now;
}

TimeOfDay TimeOfDayOf(const LocalNow& now) {
  // A leap second (60) is shown as the last second of its minute.
  const int second = now.calendar.tm_sec > 59 ? 59 : now.calendar.tm_sec;
  return {now.calendar.tm_hour, now.calendar.tm_min, second, now.nanoseconds};
}

}  // namespace

std::uint32_t TicksAt(const TimeOfDay& time) { return TicksAtHundredth(HundredthsOfDay(time)); }

int MillisecondsToNextTickAt(const TimeOfDay& time) {
  const std::int64_t now = HundredthsOfDay(time);
  const std::uint32_t ticks = TicksAtHundredth(now);
  // A tick lasts about 5.5 hundredths, so the change is at most six away.
  std::int64_t next = now + 1;
  while (next < kHundredthsPerDay && TicksAtHundredth(next) == ticks) ++next;
  const double elapsed_ms = static_cast<double>(time.nanoseconds % kNanosecondsPerHundredth) / 1'000'000.0;
  const auto wait = static_cast<int>(std::ceil((next - now) * 10.0 - elapsed_ms));
  return wait < 1 ? 1 : wait;
}

std::uint32_t SystemClock::Ticks() {
  struct timespec real {};
  clock_gettime(CLOCK_REALTIME, &real);
  // Zone changes (summer time) happen on whole minutes, so an offset seen
  // in this minute holds for all of it.
  if (real.tv_sec < offset_checked_from_ || real.tv_sec >= offset_checked_until_) {
    struct tm calendar {};
    localtime_r(&real.tv_sec, &calendar);
    utc_offset_ = calendar.tm_gmtoff;
    offset_checked_from_ = real.tv_sec - (calendar.tm_sec > 59 ? 59 : calendar.tm_sec);
    offset_checked_until_ = offset_checked_from_ + 60;
  }
  long of_day = (real.tv_sec + utc_offset_) % 86400;
  if (of_day < 0) of_day += 86400;
  const TimeOfDay time{static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60),
                       static_cast<int>(of_day % 60), real.tv_nsec};
  return TicksAt(time);
}

DateTime SystemClock::Now() {
  const LocalNow now = ReadLocalNow();
  const TimeOfDay time = TimeOfDayOf(now);
  DateTime result;
  result.year = now.calendar.tm_year + 1900;
  result.month = now.calendar.tm_mon + 1;
  result.day = now.calendar.tm_mday;
  result.day_of_week = now.calendar.tm_wday;
  result.hour = time.hour;
  result.minute = time.minute;
  result.second = time.second;
  result.hundredths = static_cast<int>(time.nanoseconds / kNanosecondsPerHundredth);
  return result;
}

int SystemClock::MillisecondsToNextTick() { return MillisecondsToNextTickAt(TimeOfDayOf(ReadLocalNow())); }

std::int64_t SystemClock::MonotonicMilliseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace tiva
