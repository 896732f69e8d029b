/*
 * Sets a fake clock to chosen moments and compares whole stamps, so that field order, separators
 * and leading zeros are checked together.
 */
#include "kit/util/date_time_text.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_clock.h"

namespace tiva {
namespace {

DateTime At(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

TEST(DateTimeTextTest, DateText) {
  struct Case {
    int year, month, day;
    std::string_view text;
  };
  // 2000 must give 00 and 2105 must give 05, which takes both the cut to two digits and the
  // padding.
  const Case cases[] = {
      {2026, 12, 21, "12-21-26"}, {2000, 1, 1, "01-01-00"}, {1999, 7, 4, "07-04-99"}, {2105, 10, 9, "10-09-05"}};
  for (const Case& c : cases) {
    FakeClock clock(At(c.year, c.month, c.day, 13, 0, 0, 0));
    EXPECT_EQ(DateText(clock).view(), c.text) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DateTimeTextTest, TimeTextForms) {
  FakeClock clock(At(2026, 3, 1, 9, 5, 7, 33));
  struct Case {
    bool seconds, hundredths;
    std::string_view text;
  };
  // The two flags are independent: hundredths without seconds follow the minutes directly, as in
  // 09:05.33.
  const Case cases[] = {
      {false, false, "09:05"}, {true, false, "09:05:07"}, {false, true, "09:05.33"}, {true, true, "09:05:07.33"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TimeText(clock, c.seconds, c.hundredths).view(), c.text) << c.seconds << c.hundredths;
  }
}

TEST(DateTimeTextTest, TimeTextIsOnATwentyFourHourClock) {
  // The last hundredth of a day, and below it the first moment of one: hours run from 00 to 23.
  FakeClock clock(At(2026, 3, 1, 23, 59, 59, 99));
  EXPECT_EQ(TimeText(clock, true, true).view(), "23:59:59.99");
  clock.Set(At(2026, 3, 1, 0, 0, 0, 0));
  EXPECT_EQ(TimeText(clock, true, false).view(), "00:00:00");
}

}  // namespace
}  // namespace tiva
