/*
 * Exercises the paging switch file and the paging hours against a temporary system directory and a
 * fake clock. The first tests put raw bytes into the file and read back the number taken from its
 * first line; the next ones write it while another open is in the way or the directory is missing.
 * The last ones combine file, weekday and time into one yes or no. Tests that need I/O faults swap
 * a FaultyFiles into the platform, and must swap the plain files back before that local object
 * ends, because the fixture outlives it.
 */
#include "kit/bbsfiles/page_stat.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end.h"
#include "kit/core/program_end_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class PageStatTest : public ::testing::Test {
 protected:
  // The slash belongs to SystemDir itself, while dir.path() comes without one.
  PageStatTest() { state.files.SystemDir = dir.path() + "/"; }

  // Monday at hh:mm.
  void SetTime(int hour, int minute) { SetDayAndTime(1, hour, minute); }

  // The week of 15 March 2026 (Sunday, day 0) at hh:mm.
  void SetDayAndTime(int day_of_week, int hour, int minute) {
    DateTime now;
    now.year = 2026;
    now.month = 3;
    // Date and weekday are set separately and must agree: Monday (1) gives the 16th, Saturday (6)
    // the 21st, so the days 0 to 6 stay inside March.
    now.day = 15 + day_of_week;
    now.day_of_week = day_of_week;
    now.hour = hour;
    now.minute = minute;
    t.clock.Set(now);
  }

  void SetPageStat(std::string_view file) {
    // Deleting and writing an empty file are different cases, hence a marker instead of "". The
    // result of the delete is dropped because the file may already be gone.
    if (file == kNoFile) {
      (void)t.files.Delete(dir.Path("PageStat.RA"));
    } else {
      dir.Write("PageStat.RA", file);
    }
  }

  static constexpr std::string_view kNoFile = "(none)";

  TestPlatform t;
  // Built on t.platform, so it has to stay declared after t.
  HookedDoorState state{t.platform};
  TempDir dir;
};

TEST_F(PageStatTest, FirstLineIsReadAsANumber) {
  struct Case {
    std::string file;
    std::uint8_t value;
  };
  // Only the first line counts, so a blank one gives 1 even with a 3 below it. Leading spaces are
  // skipped, but a trailing space or a leading tab spoils the number. A number that parses keeps
  // its low byte: 259 is 256 + 3 and gives 3, and -1 gives 255. 99999999999 is too large to parse
  // and gives 1, not its low byte 255.
  const Case cases[] = {
      {"2\r\n", 2},    {"3", 3},       {"   3\r\n", 3},    {"3   \r\n", 1}, {"\r\n3\r\n", 1},
      {"", 1},         {"x\r\n", 1},   {"$3\r\n", 3},      {"+2\r\n", 2},   {"259\r\n", 3},
      {"-1\r\n", 255}, {"\t3\r\n", 1}, {"99999999999", 1},
  };
  FaultyFiles files(t.files);
  t.platform.files = &files;
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
    // The second pass hands the file over one byte at a time, so the line must be put together
    // from several reads.
    files.max_read = piece;
    for (const Case& c : cases) {
      dir.Write("PAGESTAT.RA", c.file);
      EXPECT_EQ(ReadPageStat(state), c.value) << "file \"" << c.file << "\", reads of at most " << piece;
    }
  }
  t.platform.files = &t.files;  // the wrapper goes out of scope here
}

TEST_F(PageStatTest, AMissingFileMeansPagingHours) { EXPECT_EQ(ReadPageStat(state), page_stat::kPagingHours); }

TEST_F(PageStatTest, AReadErrorIsARunTimeError) {
  dir.Write("PageStat.RA", "3\r\n");
  FaultyFiles files(t.files);
  files.read_error = dos_error::kAccessDenied;
  t.platform.files = &files;
  // Unlike a missing file, a failed read does not fall back to paging hours: the program ends with
  // the DOS error as its code.
  EXPECT_EQ(Ends([&] { (void)ReadPageStat(state); }).code, dos_error::kAccessDenied);
  t.platform.files = &t.files;
}

TEST_F(PageStatTest, WrittenValueIsReadBack) {
  // The old content is 20 bytes and the new one 3, so a rewrite that did not shorten the file
  // would leave a tail behind.
  dir.Write("PageStat.RA", "1\r\nold second line\r\n");
  WritePageStat(state, 3);
  EXPECT_EQ(dir.Read("PageStat.RA"), "3\r\n");
  EXPECT_EQ(ReadPageStat(state), 3);
}

TEST_F(PageStatTest, TheFileIsRewrittenWithNoOtherProgramLetIn) {
  FaultyFiles files(t.files);
  t.platform.files = &files;
  WritePageStat(state, 2);
  ASSERT_EQ(files.openings.size(), 1u);
  // Mode 0x11 is write access with every other open denied. With a single opening there is also no
  // gap in which another node could get in.
  EXPECT_EQ(files.openings[0].mode, 0x11);
  t.platform.files = &t.files;
}

TEST_F(PageStatTest, AReaderElsewhereIsWaitedForAndTheFileNeverCutUnderIt) {
  dir.Write("PageStat.RA", "1\r\n");
  const IoValue<FileHandle> reader = t.files.Open(dir.Path("PageStat.RA"), open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(reader.ok());
  int waits = 0;
  // Runs inside each sleep of WritePageStat. The second sleep closes the reader, so the following
  // attempt succeeds and the count stays at 2. An open that emptied the file before being refused
  // would show up in the content check.
  t.waiter.on_wait = [&] {
    EXPECT_EQ(dir.Read("PageStat.RA"), "1\r\n") << "still whole while the other node reads it";
    if (++waits == 2) {
      ASSERT_TRUE(t.files.Close(reader.value).ok());
    }
  };
  WritePageStat(state, 3);
  EXPECT_EQ(dir.Read("PageStat.RA"), "3\r\n");
  EXPECT_EQ(waits, 2);
}

TEST_F(PageStatTest, AFileHeldElsewhereForLongerIsARunTimeError) {
  dir.Write("PageStat.RA", "1\r\n");
  // Even a reader that denies nothing blocks the writer, since the writer asks to be alone. Nobody
  // closes this one during the waits, so the write gives up and the old content stays.
  const IoValue<FileHandle> reader = t.files.Open(dir.Path("PageStat.RA"), open_mode::kRead | open_mode::kDenyNone);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(Ends([&] { WritePageStat(state, 3); }).code, dos_error::kAccessDenied);
  EXPECT_EQ(dir.Read("PageStat.RA"), "1\r\n");
  ASSERT_TRUE(t.files.Close(reader.value).ok());
}

TEST_F(PageStatTest, AFileThatCannotBeCreatedIsARunTimeError) {
  state.files.SystemDir = dir.Path("missing") + "/";
  EXPECT_NE(Ends([&] { WritePageStat(state, 2); }).code, 0);
}

TEST_F(PageStatTest, PagingHoursExcludeBothEnds) {
  struct Case {
    std::string_view start, end, now;
    bool allowed;
  };
  // With start before end, the time must lie strictly between them. Otherwise it must be after
  // start or before end, which covers hours over midnight: 23:30 and 05:00 pass for 22:00 to
  // 06:00, 12:00 does not. Equal bounds follow the same rule and shut out just that one minute.
  constexpr Case kCases[] = {
      {"08:00", "22:00", "08:00", false},
      {"08:00", "22:00", "08:01", true},
      {"08:00", "22:00", "21:59", true},
      {"08:00", "22:00", "22:00", false},
      {"08:00", "22:00", "07:59", false},
      {"22:00", "06:00", "23:30", true},
      {"22:00", "06:00", "05:00", true},
      {"22:00", "06:00", "12:00", false},
      {"22:00", "06:00", "22:00", false},
      {"22:00", "06:00", "06:00", false},
      {"", "", "00:00", true},
      {"12:00", "12:00", "12:00", false},
      {"12:00", "12:00", "12:01", true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WithinPagingHours(c.start, c.end, c.now), c.allowed) << c.start << " to " << c.end << " at " << c.now;
  }
}

TEST_F(PageStatTest, FileSwitchesOverrideTheHoursOfToday) {
  state.files.ConfigRa.SetPagingStart(1, "08:00");
  state.files.ConfigRa.SetPagingEnd(1, "22:00");
  // Sunday's hours would allow paging all day: only Monday's count.
  state.files.ConfigRa.SetPagingStart(0, "00:00");
  state.files.ConfigRa.SetPagingEnd(0, "23:59");
  struct Case {
    std::string file;
    int hour, minute;
    bool allowed;
  };
  // 2 refuses at noon and 3 allows at 23:00, both against the hours; 0 and 7 are no switches, so
  // the hours decide.
  const Case cases[] = {
      {"", 12, 0, true},       {"", 23, 0, false},     {"1\r\n", 8, 0, false}, {"1\r\n", 8, 1, true},
      {"2\r\n", 12, 0, false}, {"3\r\n", 23, 0, true}, {"0\r\n", 12, 0, true}, {"7\r\n", 23, 0, false},
  };
  for (const Case& c : cases) {
    // An empty string stands for no file in this table, not for an empty file.
    if (c.file.empty()) {
      (void)t.files.Delete(dir.Path("PageStat.RA"));
    } else {
      dir.Write("PageStat.RA", c.file);
    }
    SetTime(c.hour, c.minute);
    EXPECT_EQ(PagingAllowed(state), c.allowed) << "file \"" << c.file << "\" at " << c.hour << ":" << c.minute;
  }
}

TEST_F(PageStatTest, PagingAllowedFollowsTheFileAndTodaysHours) {
  // Monday 08:00 to 22:00, Tuesday over midnight 22:00 to 06:00, Wednesday
  // start equal to end, Thursday both empty (as in a Config.RA never read);
  // Sunday open all day, so a day mixed up shows.
  const std::string_view hours[7][2] = {{"00:00", "23:59"}, {"08:00", "22:00"}, {"22:00", "06:00"}, {"12:00", "12:00"},
                                        {"", ""},           {"08:00", "22:00"}, {"08:00", "22:00"}};
  for (std::size_t day = 0; day < 7; ++day) {
    state.files.ConfigRa.SetPagingStart(day, hours[day][0]);
    state.files.ConfigRa.SetPagingEnd(day, hours[day][1]);
  }
  struct Case {
    std::string_view file;
    int day, hour, minute;
    bool allowed;
  };
  // Just the row of the current day counts. Tuesday 05:00 is allowed by Tuesday's own 22:00 to
  // 06:00, although that night began on Monday, whose row would refuse it. The value -1 reads as
  // 255 and so means paging hours, and "3 " with its trailing space is no number, so Monday 23:00
  // stays closed.
  constexpr Case kCases[] = {
      // Paging hours: both bounds excluded.
      {"1\r\n", 1, 8, 0, false},
      {"1\r\n", 1, 8, 1, true},
      {"1\r\n", 1, 21, 59, true},
      {"1\r\n", 1, 22, 0, false},
      {"1\r\n", 1, 7, 59, false},
      {"1\r\n", 1, 0, 0, false},
      {"1\r\n", 0, 12, 0, true},
      {"1\r\n", 0, 0, 0, false},
      // Over midnight.
      {"1\r\n", 2, 23, 30, true},
      {"1\r\n", 2, 0, 0, true},
      {"1\r\n", 2, 5, 0, true},
      {"1\r\n", 2, 5, 59, true},
      {"1\r\n", 2, 6, 0, false},
      {"1\r\n", 2, 12, 0, false},
      {"1\r\n", 2, 22, 0, false},
      {"1\r\n", 2, 22, 1, true},
      // Start equal to end: every other minute.
      {"1\r\n", 3, 12, 0, false},
      {"1\r\n", 3, 11, 59, true},
      {"1\r\n", 3, 12, 1, true},
      {"1\r\n", 4, 0, 0, true},
      {"1\r\n", 4, 23, 59, true},
      // Off and on override the hours.
      {"2\r\n", 0, 12, 0, false},
      {"2\r\n", 1, 12, 0, false},
      {"3\r\n", 1, 23, 0, true},
      {"3\r\n", 3, 12, 0, true},
      // Any other value, a missing file and a line that is no number mean
      // paging hours.
      {"0\r\n", 1, 12, 0, true},
      {"0\r\n", 1, 22, 0, false},
      {"4\r\n", 1, 12, 0, true},
      {"4\r\n", 1, 23, 0, false},
      {"255\r\n", 1, 12, 0, true},
      {"255\r\n", 1, 8, 0, false},
      {"-1\r\n", 2, 12, 0, false},
      {kNoFile, 1, 12, 0, true},
      {kNoFile, 1, 22, 0, false},
      {"3 \r\n", 1, 23, 0, false},
      {" 3\r\n", 1, 23, 0, true},
  };
  for (const Case& c : kCases) {
    SetPageStat(c.file);
    SetDayAndTime(c.day, c.hour, c.minute);
    EXPECT_EQ(PagingAllowed(state), c.allowed)
        << "file \"" << c.file << "\", day " << c.day << " at " << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace tiva
