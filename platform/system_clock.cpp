#include "platform/system_clock.h"

#include <time.h>

#include <algorithm>

namespace tiva {

namespace {

constexpr std::int64_t kNanosecondsPerHundredth = 10'000'000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosecondsPerMinute = 60 * kNanosecondsPerSecond;
constexpr std::int64_t kNanosecondsPerDay = 24 * 3600 * kNanosecondsPerSecond;
constexpr std::int64_t kHundredthsPerDay = 24 * 3600 * 100;
// How far the coarse monotonic clock may lag the fine one: a few of its
// steps, which are a few milliseconds each.
constexpr std::int64_t kCoarseLagNs = 15 * kNanosecondsPerMillisecond;
// The timer's rate as a fraction: 1193180 ticks in 65536 seconds, that is
// in 6553600 hundredths (as TicksAtHundredthOfDay counts them).
constexpr std::int64_t kTimerTicks = 1193180;
constexpr std::int64_t kTimerHundredths = 6553600;

std::int64_t HundredthsOfDay(const TimeOfDay& time) {
  return ((time.hour * 60 + time.minute) * 60 + time.second) * std::int64_t{100} +
         time.nanoseconds / kNanosecondsPerHundredth;
}

std::int64_t NanosecondsOfDay(const TimeOfDay& time) {
  return ((time.hour * 60 + time.minute) * 60 + time.second) * kNanosecondsPerSecond + time.nanoseconds;
}

std::uint32_t TicksAtHundredth(std::int64_t hundredths) {
  if (hundredths >= kHundredthsPerDay) return 0;  // midnight: the count starts again
  return TicksAtHundredthOfDay(hundredths);
}

// The nanosecond of the day at which the count after `ticks` shows: the
// first hundredth that gives it, or midnight after the day's last tick.
std::int64_t NanosecondOfTickAfter(std::uint32_t ticks) {
  if (ticks + 1 >= kTicksPerDay) return kNanosecondsPerDay;
  // Rounds up, as a tick shows from the first whole hundredth at or after its start: tick 1 starts
  // at 5.49 hundredths, so it gives 6, that is 60 ms. The product passes 32 bits late in the day,
  // hence the 64-bit constants.
  const std::int64_t first = ((ticks + 1) * kTimerHundredths + kTimerTicks - 1) / kTimerTicks;
  return first * kNanosecondsPerHundredth;
}

int MillisecondsToTicksAheadAtNanosecond(std::int64_t of_day, std::uint32_t ahead) {
  const std::uint32_t ticks = TicksAtHundredth(of_day / kNanosecondsPerHundredth);
  // Past the day's last tick the count starts again at midnight, which
  // NanosecondOfTickAfter gives for any count from the last one on.
  const std::uint32_t target = ahead < 1 ? ticks : ticks + ahead - 1;
  const std::int64_t left = NanosecondOfTickAfter(target >= kTicksPerDay ? kTicksPerDay - 1 : target) - of_day;
  const std::int64_t ms = (left + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond;
  return ms < 1 ? 1 : static_cast<int>(ms);
}

std::int64_t Nanoseconds(clockid_t clock) {
  struct timespec now {};
  clock_gettime(clock, &now);
  return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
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
  return MillisecondsToTicksAheadAtNanosecond(NanosecondsOfDay(time), 1);
}

int MillisecondsToTicksAheadAt(const TimeOfDay& time, std::uint32_t ticks) {
  return MillisecondsToTicksAheadAtNanosecond(NanosecondsOfDay(time), ticks);
}

std::int64_t SystemClock::NanosecondOfDay(std::int64_t monotonic_ns) {
  if (monotonic_ns >= offset_due_ns_) {
    // Read again here, next to the calendar, because the caller's reading is older and the delay
    // would end up in the offset.
    const std::int64_t fine = Nanoseconds(CLOCK_MONOTONIC);
    const std::int64_t local = NanosecondsOfDay(TimeOfDayOf(ReadLocalNow()));
    day_offset_ns_ = local - fine;
    // Due at the next whole local minute: 42.5 s into a minute, that is 17.5 s from now.
    offset_due_ns_ = fine + kNanosecondsPerMinute - local % kNanosecondsPerMinute;
  }
  const std::int64_t of_day = (monotonic_ns + day_offset_ns_) % kNanosecondsPerDay;
  // The caller's reading is slightly older than `fine`, so just after midnight the sum can fall
  // below 0; it then belongs to the end of the previous day.
  return of_day < 0 ? of_day + kNanosecondsPerDay : of_day;
}

std::uint32_t SystemClock::Ticks() {
  // Well inside the tick read last, the coarse clock (never ahead of the
  // fine one) tells that the count cannot have moved yet.
  if (Nanoseconds(CLOCK_MONOTONIC_COARSE) < same_tick_until_ns_) return last_ticks_;
  const std::int64_t fine = Nanoseconds(CLOCK_MONOTONIC);
  const std::int64_t of_day = NanosecondOfDay(fine);
  last_ticks_ = TicksAtHundredth(of_day / kNanosecondsPerHundredth);
  // Near the next tick, or the next look at the local time's offset, the
  // fine clock is read again.
  const std::int64_t next_tick = fine + NanosecondOfTickAfter(last_ticks_) - of_day;
  same_tick_until_ns_ = std::min(next_tick, offset_due_ns_) - kCoarseLagNs;
  return last_ticks_;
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

int SystemClock::MillisecondsToNextTick() { return MillisecondsToTicksAhead(1); }

int SystemClock::MillisecondsToTicksAhead(std::uint32_t ticks) {
  return MillisecondsToTicksAheadAtNanosecond(NanosecondOfDay(Nanoseconds(CLOCK_MONOTONIC)), ticks);
}

std::int64_t SystemClock::MonotonicMilliseconds() { return Nanoseconds(CLOCK_MONOTONIC) / kNanosecondsPerMillisecond; }

}  // namespace tiva
