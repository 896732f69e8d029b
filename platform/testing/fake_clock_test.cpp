/*
 * Moves FakeClock by ticks and by milliseconds and compares its tick count, calendar time and
 * monotonic count, which have to stay in step. The waiter test joins in because a FakeWaiter moves
 * the clock it is given by the length of each wait.
 */
#include "platform/testing/fake_clock.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_waiter.h"

namespace tiva {
namespace {

DateTime At(int year, int month, int day, int day_of_week, int hour, int minute, int second, int hundredths) {
  return DateTime{year, month, day, day_of_week, hour, minute, second, hundredths};
}

TEST(FakeClockTest, TicksFollowTheTimeOfDay) {
  FakeClock clock(At(2024, 5, 17, 5, 9, 5, 33, 0));
  EXPECT_EQ(TicksAtTimeOfDay(9, 5, 33, 0), clock.Ticks());
  EXPECT_EQ(55, clock.MillisecondsToNextTick());
  clock.Advance(1092);
  EXPECT_EQ(TicksAtTimeOfDay(9, 5, 33, 0) + 1092, clock.Ticks());
  const DateTime later = clock.Now();
  EXPECT_EQ(9, later.hour);
  EXPECT_EQ(6, later.minute);
  EXPECT_EQ(32, later.second);  // 1092 ticks are 59.98 seconds
  // The time is worked out from the tick count, so turning it back must give the same count.
  EXPECT_EQ(clock.Ticks(), TicksAtTimeOfDay(later.hour, later.minute, later.second, later.hundredths));
}

TEST(FakeClockTest, EveryTickOfTheDayMapsToATimeAndBack) {
  DateTime time;
  for (std::uint32_t ticks = 0; ticks < kTicksPerDay; ++ticks) {
    SetTimeOfDayFromTicks(time, ticks);
    ASSERT_EQ(ticks, TicksAtTimeOfDay(time.hour, time.minute, time.second, time.hundredths))
        << time.hour << ':' << time.minute << ':' << time.second << '.' << time.hundredths;
    // The day's last tick begins so close to midnight that rounding up without a limit would give
    // hour 24.
    ASSERT_LT(time.hour, 24);
  }
}

TEST(FakeClockTest, AdvanceCrossesMidnightIntoTheNextDay) {
  struct Case {
    DateTime start;
    std::uint32_t ticks;
    int year, month, day, day_of_week;
    std::uint32_t ticks_after;
  };
  // At 23:59:59.90 two ticks of the day are left, so 10 more end at 8. At 23:59:59.99 one tick is
  // left, and a single step gives 0. February has 29 days in 2000 but 28 in 1900. Whole days added
  // at noon change the date and keep the count.
  const Case kCases[] = {
      {At(1999, 12, 31, 5, 23, 59, 59, 90), 10, 2000, 1, 1, 6, 8},
      {At(2000, 2, 28, 1, 23, 59, 59, 99), 1, 2000, 2, 29, 2, 0},
      {At(1900, 2, 28, 3, 23, 59, 59, 99), 1, 1900, 3, 1, 4, 0},
      {At(2024, 2, 29, 4, 23, 59, 59, 99), 1, 2024, 3, 1, 5, 0},
      {At(2024, 4, 30, 2, 12, 0, 0, 0), kTicksPerDay, 2024, 5, 1, 3, 786520},
      {At(2024, 4, 30, 2, 12, 0, 0, 0), 3 * kTicksPerDay, 2024, 5, 3, 5, 786520},
  };
  for (const Case& c : kCases) {
    FakeClock clock(c.start);
    clock.Advance(c.ticks);
    const DateTime now = clock.Now();
    const std::string label = std::to_string(c.start.year) + "-" + std::to_string(c.start.month) + "-" +
                              std::to_string(c.start.day) + " +" + std::to_string(c.ticks);
    EXPECT_EQ(c.year, now.year) << label;
    EXPECT_EQ(c.month, now.month) << label;
    EXPECT_EQ(c.day, now.day) << label;
    EXPECT_EQ(c.day_of_week, now.day_of_week) << label;
    EXPECT_EQ(c.ticks_after, clock.Ticks()) << label;
  }
}

TEST(FakeWaiterTest, RecordsEachWaitAndLetsItsTimeoutPass) {
  FakeClock clock;
  FakeWaiter waiter(&clock);
  int woken = 0;
  waiter.on_wait = [&] { ++woken; };
  const int fds[] = {3, 7};
  waiter.WaitForInput(fds, 55);
  waiter.WaitForInput({}, 10);
  ASSERT_EQ(2u, waiter.calls.size());
  EXPECT_EQ((std::vector<int>{3, 7}), waiter.calls[0].fds);
  EXPECT_EQ(55, waiter.calls[0].timeout_ms);
  EXPECT_EQ(10, waiter.calls[1].timeout_ms);
  // The waits add up to 65 ms: one tick of 55 and 10 ms into the next, which leaves 45.
  EXPECT_EQ(1u, clock.Ticks());
  EXPECT_EQ(65, clock.MonotonicMilliseconds());
  EXPECT_EQ(45, clock.MillisecondsToNextTick());
  waiter.WaitForInput({}, -1);
  EXPECT_EQ(2u, clock.Ticks()) << "a wait without a timeout lasts until the next tick";
  EXPECT_EQ(3, woken);
}

TEST(FakeClockTest, MillisecondsMoveTheTicksInWholeTicks) {
  FakeClock clock;
  clock.AdvanceMilliseconds(54);
  EXPECT_EQ(0u, clock.Ticks());
  // 54 ms is one short of a tick, so the count has not moved yet.
  EXPECT_EQ(1, clock.MillisecondsToNextTick());
  clock.AdvanceMilliseconds(1);
  EXPECT_EQ(1u, clock.Ticks());
  EXPECT_EQ(55, clock.MillisecondsToNextTick());
  clock.AdvanceMilliseconds(30);
  clock.Advance(2);  // whole ticks keep the place within the tick
  EXPECT_EQ(3u, clock.Ticks());
  // The 30 ms gone by in the current tick are kept by Advance: 55 - 30 = 25.
  EXPECT_EQ(25, clock.MillisecondsToNextTick());
  EXPECT_EQ(55 + 30 + 110, clock.MonotonicMilliseconds());
  // Setting the time starts its tick afresh, so 25 goes back to 55.
  clock.Set(DateTime{});
  EXPECT_EQ(55, clock.MillisecondsToNextTick());
  EXPECT_EQ(55 + 30 + 110, clock.MonotonicMilliseconds()) << "setting the time never moves it back";
}

}  // namespace
}  // namespace tiva
