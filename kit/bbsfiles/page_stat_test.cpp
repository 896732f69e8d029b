#include "kit/bbsfiles/page_stat.h"

#include <gtest/gtest.h>

#include <string>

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
  PageStatTest() { state.files.SystemDir = dir.path() + "/"; }

  // Monday at hh:mm.
  void SetTime(int hour, int minute) {
    DateTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 16;
    now.day_of_week = 1;
    now.hour = hour;
    now.minute = minute;
    t.clock.Set(now);
  }

  TestPlatform t;
  HookedDoorState state{t.platform};
  TempDir dir;
};

TEST_F(PageStatTest, FirstLineIsReadAsANumber) {
  struct Case {
    std::string file;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"2\r\n", 2},    {"3", 3},       {"   3\r\n", 3},    {"3   \r\n", 1}, {"\r\n3\r\n", 1},
      {"", 1},         {"x\r\n", 1},   {"$3\r\n", 3},      {"+2\r\n", 2},   {"259\r\n", 3},
      {"-1\r\n", 255}, {"\t3\r\n", 1}, {"99999999999", 1},
  };
  FaultyFiles files(t.files);
  t.platform.files = &files;
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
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
  EXPECT_EQ(Ends([&] { (void)ReadPageStat(state); }).code, dos_error::kAccessDenied);
  t.platform.files = &t.files;
}

TEST_F(PageStatTest, WrittenValueIsReadBack) {
  dir.Write("PageStat.RA", "1\r\nold second line\r\n");
  WritePageStat(state, 3);
  EXPECT_EQ(dir.Read("PageStat.RA"), "3\r\n");
  EXPECT_EQ(ReadPageStat(state), 3);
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
  const Case cases[] = {
      {"", 12, 0, true},       {"", 23, 0, false},     {"1\r\n", 8, 0, false}, {"1\r\n", 8, 1, true},
      {"2\r\n", 12, 0, false}, {"3\r\n", 23, 0, true}, {"0\r\n", 12, 0, true}, {"7\r\n", 23, 0, false},
  };
  for (const Case& c : cases) {
    if (c.file.empty()) {
      (void)t.files.Delete(dir.Path("PageStat.RA"));
    } else {
      dir.Write("PageStat.RA", c.file);
    }
    SetTime(c.hour, c.minute);
    EXPECT_EQ(PagingAllowed(state), c.allowed) << "file \"" << c.file << "\" at " << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace tiva
