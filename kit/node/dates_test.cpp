#include "kit/node/dates.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

constexpr std::array<std::string_view, 12> kEnglishMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month names as the built-in prompt table has them.
Text<> EnglishMonths(std::uint16_t number) {
  // The base is 383, so January is 384 and December 395. Any other number gives no name, so a
  // miscounted prompt shows as a gap.
  if (number < 384 || number > 395) return {};
  return Text<>(kEnglishMonths[number - 384]);
}

TEST(FormatDateTest, EveryFormat) {
  struct Case {
    std::string_view date;
    std::uint8_t format;
    std::string_view shown;
  };
  // Format 4 is cut from the stored text around the name: "07/04.96" gives "04." from position 3
  // and ".96" from position 5, so the second separator appears twice and the first not at all.
  // "$C" reads as 12, which picks prompt 395.
  constexpr Case kCases[] = {
      {"12-25-94", 1, "25-12-94 "},
      {"12-25-94", 2, "12-25-94 "},
      {"12-25-94", 3, "94-12-25 "},
      {"12-25-94", 4, "25-Dec-94"},
      {"01-05-00", 4, "05-Jan-00"},
      // Days are not checked against the month.
      {"02-30-95", 4, "30-Feb-95"},
      // Separators are not checked, and the result keeps them.
      {"07/04.96", 1, "04-07-96 "},
      {"07/04.96", 4, "04.Jul.96"},
      // Only the first 8 characters count.
      {"12-25-9412", 4, "25-Dec-94"},
      {"12-25-94 junk", 2, "12-25-94 "},
      // The parts are numbers: blanks around them and $ hexadecimal pass,
      // and the result shows the characters as stored.
      {" 7-04-96", 2, " 7-04-96 "},
      {"$C-25-94", 4, "25-Dec-94"},
      // A year that is no number counts as 0, which is a valid year.
      {"12-25-9y", 4, "25-Dec-9y"},
      {"12-25-  ", 3, "  -12-25 "},
      // A format outside 1 to 4 is format 4.
      {"12-25-94", 5, "25-Dec-94"},
      {"12-25-94", 255, "25-Dec-94"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatDate(c.date, c.format, 0, EnglishMonths), c.shown) << c.date << " in format " << int(c.format);
  }
}

TEST(FormatDateTest, MalformedDatesAreInvalid) {
  // Month and day must be at least 1, so parts that read as 0, such as "1a" or blanks, fail, while
  // a year of 0 would pass. "-1" is 255 in eight bits, above the limit of every part. "2-25-94"
  // fails by its length of 7.
  constexpr std::string_view kDates[] = {
      "",         "1",        "12-25-9",  "2-25-94",  "13-01-95", "00-10-95", "12-00-94", "12-32-94",
      "1a-25-94", "12-3x-94", "-1-25-94", "12--1-94", "12-25--1", "  -25-94", "++-25-94",
  };
  for (const std::string_view date : kDates) {
    // The date is checked before the format is looked at, so a bad one reads the same in all five.
    for (std::uint8_t format = 0; format <= 4; ++format) {
      EXPECT_EQ(FormatDate(date, format, 2, EnglishMonths), kInvalidDate)
          << "'" << date << "' (" << date.size() << " characters) in format " << int(format);
    }
  }
  EXPECT_EQ(kInvalidDate.size(), 9u);
}

TEST(FormatDateTest, NoCharacterBeyondTheTextIsRead) {
  // A date cut short inside a longer buffer: what follows is not the date.
  const std::string buffer = "12-25-94";
  // The view ends before the final 4, which still follows in memory; code that went by the pointer
  // alone would find a valid date.
  EXPECT_EQ(FormatDate(std::string_view(buffer).substr(0, 7), 2, 0, EnglishMonths), kInvalidDate);
  EXPECT_EQ(FormatDate(std::string_view(buffer).substr(0, 5), 4, 0, EnglishMonths), kInvalidDate);
}

TEST(FormatDateTest, FormatZeroIsTheCallersOwn) {
  struct Case {
    std::uint8_t callers;
    std::string_view shown;
  };
  // Format 0 is swapped for the caller's before the range check, so a caller's value of 0 or 7
  // ends up as 4.
  constexpr Case kCases[] = {
      {1, "04-07-96 "}, {2, "07-04-96 "}, {3, "96-07-04 "}, {4, "04-Jul-96"}, {0, "04-Jul-96"}, {7, "04-Jul-96"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatDate("07-04-96", 0, c.callers, EnglishMonths), c.shown) << "caller's format " << int(c.callers);
  }
  // A format that is asked for wins over the caller's.
  EXPECT_EQ(FormatDate("07-04-96", 3, 1, EnglishMonths).view(), "96-07-04 ");
}

TEST(FormatDateTest, MonthNamesComeFromTheirPromptsWithoutCodes) {
  struct Case {
    std::string_view prompt;
    std::string_view shown;
  };
  // The octal escape in "\006ADec" is needed: a hexadecimal one would take A, D, e and c as
  // further digits. With an empty prompt the pieces "25-" and "-94" meet, hence the two dashes.
  constexpr Case kCases[] = {
      {"Dez", "25-Dez-94"},          {"`A14:Dec", "25-Dec-94"},
      {"Dec`A14:", "25-Dec-94"},     {"D`a7:ec", "25-Dec-94"},
      {"`F14:`B1:Dec", "25-Dec-94"}, {"Dec\x07", "25-Dec-94"},
      {"\006ADec", "25-Dec-94"},     {"\x0b[1FDec", "25-Dec-94"},
      {"Sept", "25-Sept-94"},        {"", "25--94"},
  };
  for (const Case& c : kCases) {
    const PromptSource prompts = [&](std::uint16_t number) {
      EXPECT_EQ(number, 395);
      return Text<>(c.prompt);
    };
    EXPECT_EQ(FormatDate("12-25-94", 4, 0, prompts), c.shown) << c.prompt;
  }
}

TEST(WithoutCodesTest, RemovesCodesAndKeepsText) {
  struct Case {
    std::string_view prompt;
    std::string_view plain;
  };
  constexpr Case kCases[] = {
      {"Jan", "Jan"},
      {"`A14:Jan", "Jan"},
      {"YN= `A14:Continue?", "YN= Continue?"},
      {"`X+5:`G1,-2:`D196,40:x", "x"},
      {"`c:`s:`e:`h:`l:`y3:x", "x"},
      // Not codes: the expander writes these as they are.
      {"``Jan", "`Jan"},  // two backticks show as one
      {"`Z7:Jan", "`Z7:Jan"},
      {"`A14Jan", "`A14Jan"},
      {"`A", "`A"},
      {"`", "`"},
      {"`D196,400000:x", "`D196,400000:x"},  // longer than any code
      {"a`b", "a`b"},
      // Control codes and what they collect.
      {"\x0b]068Jan", "Jan"},
      {"\x0b!FILE|Jan", "Jan"},
      {"\030CMD|Jan", "Jan"},
      {"\x0bWJan", "Jan"},
      {"Jan\x06", "Jan"},
      {"Jan\x0b", "Jan"},
      {"Jan\x0b[", "Jan"},
      {"Jan\x0b!NAME", "Jan"},
      {"J\001a\014n\x1a", "Jan"},
      {std::string_view("J\0an", 4), "Jan"},
      {"M\x84rz", "M\x84rz"},  // code page 437 letters stay
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WithoutCodes(c.prompt), c.plain) << c.prompt;
  }
}

TEST(FlagTextTest, FlagOneFirst) {
  struct Case {
    std::uint8_t flags;
    std::string_view text;
  };
  // Bits are written lowest first until none are left, then padded to eight: 2 gives "-X" and six
  // dashes, 0 is padding throughout.
  constexpr Case kCases[] = {
      {0, "--------"},   {1, "X-------"},   {2, "-X------"},    {129, "X------X"},
      {128, "-------X"}, {255, "XXXXXXXX"}, {0x55, "X-X-X-X-"}, {0x0F, "XXXX----"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FlagText(c.flags), c.text) << int(c.flags);
  }
}

TEST(AgeOnTest, AroundBirthdaysAndCenturies) {
  const DateTime today{2026, 6, 15, 1, 12, 0, 0, 0};
  struct Case {
    std::string_view birth;
    int age;
  };
  constexpr Case kCases[] = {
      {"06-15-05", 21},  // birthday today: the full year counts
      {"06-16-05", 20},  // birthday tomorrow
      {"06-14-05", 21},
      {"05-31-05", 21},
      {"07-01-05", 20},
      {"01-01-00", 26},
      {"12-31-25", 0},
      {"06-15-25", 1},
      // This year: not a year old yet, whether the day has come or not.
      {"06-15-26", 0},
      {"01-01-26", 0},
      {"12-31-26", 0},
      // A year above this year's two digits is in the last century.
      {"06-15-27", 99},
      {"06-16-27", 98},
      {"06-15-94", 32},
      {"06-16-94", 31},
      {"01-01-99", 27},
      {"12-31-70", 55},
      // Malformed dates.
      {"", 0},
      {"06-15-0", 0},
      {"13-15-05", 0},
      {"06-32-05", 0},
      {"06-00-05", 0},
      {"xx-15-05", 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(AgeOn(c.birth, today), c.age) << c.birth;
  }
}

TEST(AgeOnTest, TheYearTurns) {
  EXPECT_EQ(AgeOn("01-01-10", DateTime{2026, 12, 31}), 16);
  EXPECT_EQ(AgeOn("01-01-10", DateTime{2027, 1, 1}), 17);
  EXPECT_EQ(AgeOn("12-31-10", DateTime{2027, 12, 30}), 16);
  EXPECT_EQ(AgeOn("12-31-10", DateTime{2027, 12, 31}), 17);
  EXPECT_EQ(AgeOn("01-01-70", DateTime{2027, 1, 1}), 57);
  EXPECT_EQ(AgeOn("01-01-99", DateTime{2099, 12, 31}), 0);
  EXPECT_EQ(AgeOn("01-01-99", DateTime{2100, 1, 1}), 1);
}

class DatesStateTest : public ::testing::Test {
 protected:
  TestPlatform t;
  HookedDoorState state{t.platform};
};

TEST_F(DatesStateTest, CallerAgeReadsTheBirthDateAndTheClock) {
  t.clock.Set(DateTime{2026, 3, 10, 2, 9, 0, 0, 0});
  state.files.ExitInfo.SetBirthDate("03-10-08");
  EXPECT_EQ(CallerAge(state), 18);
  state.files.ExitInfo.SetBirthDate("03-11-08");
  EXPECT_EQ(CallerAge(state), 17);
  state.files.ExitInfo.SetBirthDate("03-11-8");
  EXPECT_EQ(CallerAge(state), 0);
}

TEST_F(DatesStateTest, TheCallersFormatAndLanguageAreUsed) {
  state.files.ExitInfo.SetDateFormat(1);
  EXPECT_EQ(FormatDate(state, "12-25-94", 0).view(), "25-12-94 ");
  state.files.ExitInfo.SetDateFormat(0);
  EXPECT_EQ(FormatDate(state, "12-25-94", 0).view(), "25-Dec-94");
  EXPECT_EQ(FormatDate(state, "12-25-9", 0), kInvalidDate);
}

TEST_F(DatesStateTest, BuiltInMonthAndDayNames) {
  for (int month = 1; month <= 12; ++month) {
    EXPECT_EQ(MonthName(state, month), kEnglishMonths[month - 1]) << month;
  }
  // The range is checked before the prompt number is formed; 383 + 0 would ask for a prompt that
  // is no month.
  EXPECT_TRUE(MonthName(state, 0).empty());
  EXPECT_TRUE(MonthName(state, 13).empty());
  constexpr std::string_view kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int day = 0; day <= 6; ++day) {
    EXPECT_EQ(DayName(state, day), kDays[day]) << day;
  }
  EXPECT_TRUE(DayName(state, -1).empty());
  EXPECT_TRUE(DayName(state, 7).empty());
}

}  // namespace
}  // namespace tiva
