/*
 * Checks the tick arithmetic against fixed tables: time of day to ticks, and ticks elapsed between
 * two counts.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(ClockTest, TicksAtTimeOfDayFollowsTheTimerRate) {
  struct Case {
    int hour, minute, second, hundredths;
    std::uint32_t ticks;
  };
  // Fractions of a tick are dropped: 5 hundredths make 0.91 ticks and give 0, 6 make 1.09 and give
  // 1.
  constexpr Case kCases[] = {
      {0, 0, 0, 0, 0},     {0, 0, 0, 5, 0},                            // the first tick ends after 54.9 ms
      {0, 0, 0, 6, 1},     {0, 0, 1, 0, 18},      {0, 1, 0, 0, 1092},  // the kit's "one minute"
      {1, 0, 0, 0, 65543}, {12, 0, 0, 0, 786520}, {23, 59, 59, 99, kTicksPerDay - 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.ticks, TicksAtTimeOfDay(c.hour, c.minute, c.second, c.hundredths))
        << c.hour << ':' << c.minute << ':' << c.second << '.' << c.hundredths;
  }
}

TEST(ClockTest, TicksBetweenAllowsOneMidnight) {
  struct Case {
    std::uint32_t earlier, later, elapsed;
  };
  // An earlier count above the later one means one wrap: from 10 ticks before midnight to 5 after
  // is 10 + 5 = 15.
  constexpr Case kCases[] = {
      {0, 0, 0}, {100, 1192, 1092}, {kTicksPerDay - 1, 0, 1}, {kTicksPerDay - 10, 5, 15}, {1, 0, kTicksPerDay - 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.elapsed, TicksBetween(c.earlier, c.later)) << c.earlier << " -> " << c.later;
  }
}

}  // namespace
}  // namespace tiva
