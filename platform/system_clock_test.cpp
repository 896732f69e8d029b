/*
 * Checks the tick arithmetic on fixed times first, then SystemClock against the running host
 * clock. The fixed cases use tables and a sweep by milliseconds, so they need no waiting. The live
 * tests compare Ticks with the calendar from Now, sleep for the waits it gives, and switch the
 * process's time zone, which must be put back afterwards.
 */
#include "platform/system_clock.h"

#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tiva {
namespace {

constexpr long kMs = 1'000'000;

// Expects a time within one day, as the hour is not wrapped: 43,200,000 ms gives 43,200 s and so
// 12:00:00.
TimeOfDay AtMilliseconds(std::int64_t ms_of_day) {
  const auto seconds = static_cast<int>(ms_of_day / 1000);
  return {seconds / 3600, seconds / 60 % 60, seconds % 60, static_cast<long>(ms_of_day % 1000) * kMs};
}

TEST(SystemClockTest, TicksAtMatchesTheTimerToTheHundredth) {
  struct Case {
    TimeOfDay time;
    std::uint32_t ticks;
  };
  const Case kCases[] = {
      {{0, 0, 0, 0}, 0},        {{0, 0, 0, 59 * kMs}, 0},  // still the hundredth that shows tick 0
      {{0, 0, 0, 60 * kMs}, 1}, {{12, 0, 0, 0}, 786520},  {{23, 59, 59, 999 * kMs}, kTicksPerDay - 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.ticks, TicksAt(c.time)) << c.time.hour << ':' << c.time.minute << ':' << c.time.second << " +"
                                        << c.time.nanoseconds << "ns";
  }
}

TEST(SystemClockTest, MillisecondsToNextTickLandsOnTheChange) {
  struct Case {
    TimeOfDay time;
    int ms;
  };
  // In the third case 999,999 ns are left, which round up to 1 ms.
  const Case kCases[] = {
      {{0, 0, 0, 0}, 60},  // tick 1 shows from 00:00:00.06
      {{0, 0, 0, 55 * kMs}, 5},
      {{0, 0, 0, 59 * kMs + 1}, 1},   // never less than 1
      {{23, 59, 59, 990 * kMs}, 10},  // midnight starts the count again
      {{23, 59, 59, 999 * kMs}, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.ms, MillisecondsToNextTickAt(c.time))
        << c.time.hour << ':' << c.time.minute << ':' << c.time.second << " +" << c.time.nanoseconds << "ns";
  }
}

TEST(SystemClockTest, WaitingTheGivenTimeAlwaysSeesTheNextTick) {
  constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
  // Three seconds each from midnight, from noon and up to the next midnight, where the count
  // wraps.
  for (const std::int64_t start : {std::int64_t{0}, std::int64_t{43'200'000}, kDayMs - 3000}) {
    for (std::int64_t ms = start; ms < start + 3000; ++ms) {
      const TimeOfDay now = AtMilliseconds(ms);
      const int wait = MillisecondsToNextTickAt(now);
      ASSERT_GE(wait, 1) << ms;
      // A tick lasts about 5.49 hundredths, so changes seen in whole hundredths lie 50 or 60 ms
      // apart.
      ASSERT_LE(wait, 60) << ms;
      const std::uint32_t later = TicksAt(AtMilliseconds((ms + wait) % kDayMs));
      ASSERT_EQ((TicksAt(now) + 1) % kTicksPerDay, later) << "at " << ms << " ms waiting " << wait;
      if (wait > 1) {
        // One millisecond less must still show the old tick, so the wait is not too long either.
        // No wrap is needed here: a wait ends at midnight at the latest, so this time is still in
        // the same day.
        ASSERT_EQ(TicksAt(now), TicksAt(AtMilliseconds(ms + wait - 1))) << ms;
      }
    }
  }
}

TEST(SystemClockTest, ReadsTheHostClock) {
  SystemClock clock;
  const DateTime before = clock.Now();
  const std::uint32_t ticks = clock.Ticks();
  EXPECT_LT(ticks, kTicksPerDay);
  const int wait = clock.MillisecondsToNextTick();
  EXPECT_GE(wait, 1);
  EXPECT_LE(wait, 60);
  EXPECT_GE(before.year, 2000);
  EXPECT_GE(before.month, 1);
  EXPECT_LE(before.month, 12);
  EXPECT_GE(before.day_of_week, 0);
  EXPECT_LE(before.day_of_week, 6);
  EXPECT_LT(before.hundredths, 100);
  // Now and Ticks read the same clock (a midnight in between is allowed).
  const std::uint32_t from_now = TicksAtTimeOfDay(before.hour, before.minute, before.second, before.hundredths);
  // The two ticks also leave room for the time that passes between the calls.
  EXPECT_LE(TicksBetween(from_now, ticks), 2u);
}

std::uint32_t TicksOf(const DateTime& now) {
  return TicksAtTimeOfDay(now.hour, now.minute, now.second, now.hundredths);
}

TEST(SystemClockTest, TheTickCountIsTheCalendarsToTheTick) {
  SystemClock clock;
  int compared = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    const std::uint32_t before = TicksOf(clock.Now());
    const std::uint32_t ticks = clock.Ticks();
    const std::uint32_t after = TicksOf(clock.Now());
    // Read between two calendar readings of the same tick: the same tick,
    // also right after it began (where a coarse clock alone lags).
    if (before == after) {
      ASSERT_EQ(before, ticks);
      ++compared;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Rounds where the tick changed between the readings are skipped, so this makes sure that enough
  // were really compared.
  EXPECT_GT(compared, 100);
}

TEST(SystemClockTest, TheWaitToTheNextTickEndsInIt) {
  SystemClock clock;
  for (int round = 0; round < 3; ++round) {
    const std::uint32_t ticks = clock.Ticks();
    // The sleep may run over a little, but the next tick shows for at least 50 ms, so the count is
    // still only one further.
    std::this_thread::sleep_for(std::chrono::milliseconds(clock.MillisecondsToNextTick()));
    EXPECT_EQ((ticks + 1) % kTicksPerDay, clock.Ticks()) << "round " << round;
  }
}

TEST(SystemClockTest, TicksFollowTheLocalZone) {
  const char* saved = std::getenv("TZ");
  // Copied, because setenv below may invalidate the pointer that getenv gave.
  const std::string restore = saved ? saved : "";
  for (const char* zone : {"UTC0", "EST5EDT", "<+0530>-5:30", "<-0330>3:30"}) {
    setenv("TZ", zone, 1);
    // localtime_r need not look at TZ itself, so the new zone is loaded here.
    tzset();
    // A new clock for each zone, as a used one would keep the former zone's offset until its next
    // whole minute.
    SystemClock clock;
    for (int round = 0; round < 3; ++round) {  // the second and third use the kept offset
      const DateTime now = clock.Now();
      const std::uint32_t ticks = clock.Ticks();
      const std::uint32_t expected = TicksAtTimeOfDay(now.hour, now.minute, now.second, now.hundredths);
      EXPECT_LE(TicksBetween(expected, ticks), 2u) << zone;
    }
  }
  if (saved) {
    setenv("TZ", restore.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(SystemClockTest, MonotonicMillisecondsNeverGoBack) {
  SystemClock clock;
  std::int64_t last = clock.MonotonicMilliseconds();
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = clock.MonotonicMilliseconds();
    // Equal readings are fine, as many calls fall within one millisecond.
    ASSERT_GE(now, last);
    last = now;
  }
}

}  // namespace
}  // namespace tiva
