/*
 * Checks which LIMITS.RA record ApplySecurity picks for a new level, and what it then stores in
 * ExitInfo. LimitsFile builds files whose limit values reveal the record and field they came from,
 * and Caller resets the caller's fields to known values before a run. Tables of cases cover the
 * choice of record, the signed arithmetic on minutes and the choice between the node's and the
 * system's directory. FaultyFiles, put in place of t.platform.files, supplies short reads and
 * errors and counts opens and closes; after a failure the caller's fields must be unchanged.
 */
#include "kit/bbsfiles/limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end.h"
#include "kit/core/program_end_testing.h"
#include "kit/records/limits_ra.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Byte offsets of limit fields within a record: the one for speed 0, the one for 2400, and the one
// for a speed without a field of its own, such as 38400.
constexpr std::size_t kLocalField = 26;
constexpr std::size_t kField2400 = 8;
constexpr std::size_t kOtherField = 24;

// Every limit field of a record tells its level and its place apart.
std::uint16_t LimitValue(std::uint16_t level, std::size_t field_offset) {
  // Level 50 at offset 8 gives 5008. Level 0 gives 8 there, not 0, so a level 0 record taken by
  // mistake differs from the all-zero one.
  return static_cast<std::uint16_t>(level * 100 + field_offset);
}

struct Level {
  std::uint16_t security;
  std::uint16_t minutes;
};

std::string LimitsFile(const std::vector<Level>& levels) {
  std::string file;
  for (const Level& level : levels) {
    LimitsRaRecord record;
    // Unused bytes are not zero, as in a file the BBS wrote.
    for (std::size_t i = 28; i < kLimitsRaSize; ++i) record.Bytes()[i] = static_cast<std::uint8_t>(i);
    record.SetSecurity(level.security);
    record.SetMinutesAllowed(level.minutes);
    // Twelve 16-bit limits fill bytes 4 to 27, right up to the filler above.
    for (std::size_t offset = 4; offset < 28; offset += 2) record.SetU16(offset, LimitValue(level.security, offset));
    file.append(reinterpret_cast<const char*>(record.Bytes().data()), kLimitsRaSize);
  }
  return file;
}

class LimitsTest : public ::testing::Test {
 protected:
  LimitsTest() {
    dir.MakeDir("node");
    dir.MakeDir("system");
    // The closing slash is needed, because the file name is appended to the directory as it
    // stands.
    state.files.CurrentDir = dir.Path("node") + "/";
    state.files.SystemDir = dir.Path("system") + "/";
    Caller(2400, 0, 20, 777);
  }

  // Puts back every field ApplySecurity may change, so that in a loop the result of one case
  // cannot pass for that of the next. Security starts at 1, a level no test asks for.
  void Caller(std::uint16_t speed, std::uint16_t minutes_used, std::uint16_t minutes_left, std::uint16_t limit) {
    state.files.ExitInfo.SetSpeed(speed);
    state.files.ExitInfo.SetMinutesUsed(minutes_used);
    state.files.ExitInfo.SetMinutesLeft(minutes_left);
    state.files.ExitInfo.SetLimitForSpeed(limit);
    state.files.ExitInfo.SetSecurity(1);
  }

  TestPlatform t;
  HookedDoorState state{t.platform};
  TempDir dir;
};

TEST_F(LimitsTest, TheHighestLevelNotAboveTheNewOneDecides) {
  struct Case {
    const char* what;
    std::vector<Level> file;
    std::uint16_t level;
    std::uint16_t minutes_used;
    std::uint16_t minutes_left;
    std::uint16_t chosen_level;  // whose limits apply; 0: the all-zero record
  };
  const std::vector<Level> three = {{10, 30}, {50, 90}, {100, 120}};
  // Minutes used count as signed: 0xFFFB is -5, so 90 allowed gives 95, and 0 allowed gives 5.
  // With 0x8000 the sum 65535 + 32768 = 98303 is cut to 16 bits, 32767, while 0x7FFF gives 65535 -
  // 32767 = 32768. When the allowance is not larger than the use, as with 90 against 90 or 0
  // against 0, the result is 1.
  const Case cases[] = {
      {"between two levels", three, 60, 0, 90, 50},
      {"exactly a level", three, 50, 0, 90, 50},
      {"the highest", three, 100, 0, 120, 100},
      {"above every level", three, 65535, 0, 120, 100},
      {"in any order", {{100, 120}, {10, 30}, {50, 90}}, 60, 0, 90, 50},
      {"the first of equal levels", {{50, 90}, {50, 45}, {10, 30}}, 50, 0, 90, 50},
      {"below every level", three, 5, 0, 1, 0},
      {"level 0 is never taken", {{0, 200}, {10, 30}}, 5, 0, 1, 0},
      {"nor for level 0 itself", {{0, 200}}, 0, 0, 1, 0},
      {"an empty file", {}, 60, 0, 1, 0},
      {"minutes used are taken off", three, 60, 30, 60, 50},
      {"all minutes used", three, 60, 90, 1, 50},
      {"more than allowed used", three, 60, 95, 1, 50},
      {"minutes given back add to the allowance", three, 60, 0xFFFB, 95, 50},
      {"even to nothing allowed", three, 5, 0xFFFB, 5, 0},
      {"the most negative count", {{10, 65535}}, 10, 0x8000, 32767, 10},
      {"the largest count is positive", {{10, 65535}}, 10, 0x7FFF, 32768, 10},
  };
  for (const Case& c : cases) {
    dir.Write("system/LIMITS.RA", LimitsFile(c.file));
    Caller(2400, c.minutes_used, 20, 777);
    ApplySecurity(state, c.level);
    const ExitInfoRecord& info = state.files.ExitInfo;
    EXPECT_EQ(info.Security(), c.level) << c.what;
    EXPECT_EQ(info.MinutesLeft(), c.minutes_left) << c.what;
    const std::uint16_t limit = c.chosen_level == 0 ? 0 : LimitValue(c.chosen_level, kField2400);
    EXPECT_EQ(info.LimitForSpeed(), limit) << c.what;
  }
}

TEST_F(LimitsTest, TheLimitIsTheOneForTheCallersSpeed) {
  struct Case {
    std::uint16_t speed;
    std::size_t field_offset;
  };
  // Level 60 takes the level 50 record, so speed 0 must give 5026 and speed 38400 must give 5024.
  constexpr Case kCases[] = {{0, kLocalField}, {2400, kField2400}, {19200, 22}, {38400, kOtherField}, {300, 4}};
  dir.Write("system/LIMITS.RA", LimitsFile({{10, 30}, {50, 90}}));
  for (const Case& c : kCases) {
    Caller(c.speed, 0, 20, 777);
    ApplySecurity(state, 60);
    EXPECT_EQ(state.files.ExitInfo.LimitForSpeed(), LimitValue(50, c.field_offset)) << "speed " << c.speed;
  }
}

TEST_F(LimitsTest, WithoutTheFileOnlyTheSecurityChanges) {
  ApplySecurity(state, 60);
  EXPECT_EQ(state.files.ExitInfo.Security(), 60);
  // 20 and 777 are the values the fixture set, so neither field was touched.
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 20);
  EXPECT_EQ(state.files.ExitInfo.LimitForSpeed(), 777);
}

TEST_F(LimitsTest, TheNodesFileComesBeforeTheSystemsAndEitherIsReadOnly) {
  struct Case {
    bool in_node, in_system, node_is_directory;
    std::uint16_t minutes_left;
    std::size_t openings;
  };
  constexpr Case kCases[] = {
      {false, true, false, 90, 2},
      {true, true, false, 45, 1},
      {true, false, false, 45, 1},
      {false, true, true, 90, 2},  // a directory of that name is passed over
  };
  for (const Case& c : kCases) {
    // A new directory for each case, so that no file from the case before can be found.
    TempDir fresh;
    fresh.MakeDir("node");
    fresh.MakeDir("system");
    state.files.CurrentDir = fresh.Path("node") + "/";
    state.files.SystemDir = fresh.Path("system") + "/";
    // The names are written in mixed case while the kit asks for LIMITS.RA, so the lookup must
    // ignore case.
    if (c.in_node) fresh.Write("node/limits.ra", LimitsFile({{50, 45}}));
    if (c.node_is_directory) fresh.MakeDir("node/LIMITS.RA");
    if (c.in_system) fresh.Write("system/Limits.Ra", LimitsFile({{50, 90}}));
    FaultyFiles files(t.files);
    t.platform.files = &files;
    Caller(2400, 0, 20, 777);
    ApplySecurity(state, 60);
    // The wrapper dies at the end of this round while the platform lives on, so the pointer must
    // go back first.
    t.platform.files = &t.files;
    EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), c.minutes_left) << c.in_node << c.in_system;
    // Failed opens count too: with no usable file in the node's directory there are two, the
    // node's and then the system's.
    ASSERT_EQ(files.openings.size(), c.openings);
    for (const FaultyFiles::Opening& opening : files.openings) EXPECT_EQ(opening.mode, 0x20) << opening.path;
    EXPECT_EQ(files.openings[0].path, state.files.CurrentDir + "LIMITS.RA");
    EXPECT_EQ(files.closes, 1);
  }
}

TEST_F(LimitsTest, ReadsInPiecesChooseTheSameRecord) {
  dir.Write("system/LIMITS.RA", LimitsFile({{10, 30}, {50, 90}, {100, 120}}));
  FaultyFiles files(t.files);
  t.platform.files = &files;
  // 79 is one byte short of a record, so each record needs a second read; a short read must not be
  // taken for the end of the file.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{79}}) {
    files.max_read = piece;
    Caller(2400, 0, 20, 777);
    ApplySecurity(state, 60);
    EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 90) << "reads of at most " << piece;
  }
  t.platform.files = &t.files;
}

TEST_F(LimitsTest, ALengthNoMultipleOfARecordIsARunTimeError) {
  const std::string two = LimitsFile({{10, 30}, {50, 90}});
  for (const std::size_t length : {std::size_t{1}, std::size_t{79}, std::size_t{81}, std::size_t{159}}) {
    std::string file = two;
    // At 81 and 159 a whole level 10 record has already been accepted when the cut one is met. The
    // caller must still keep the old values, because nothing is stored until the file has been
    // read through and closed.
    file.resize(length, '\x01');
    dir.Write("system/LIMITS.RA", file);
    FaultyFiles files(t.files);
    t.platform.files = &files;
    Caller(2400, 0, 20, 777);
    const ProgramEnd end = Ends([&] { ApplySecurity(state, 60); });
    t.platform.files = &t.files;
    EXPECT_EQ(end.code, dos_error::kReadPastEnd) << "length " << length;
    EXPECT_TRUE(end.has_fault_location);
    EXPECT_EQ(files.closes, 1) << "the handle is given back";
    EXPECT_EQ(state.files.ExitInfo.Security(), 1) << "length " << length;
    EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 20) << "length " << length;
  }
}

TEST_F(LimitsTest, ReadAndCloseErrorsAreRunTimeErrors) {
  dir.Write("system/LIMITS.RA", LimitsFile({{50, 90}}));
  FaultyFiles files(t.files);
  t.platform.files = &files;
  files.read_error = dos_error::kAccessDenied;
  ProgramEnd end = Ends([&] { ApplySecurity(state, 60); });
  EXPECT_EQ(end.code, dos_error::kAccessDenied);
  EXPECT_EQ(files.closes, 1);

  // Cleared so that the second run reads to the end and fails only at the close.
  files.read_error = 0;
  files.close_error = dos_error::kInvalidHandle;
  end = Ends([&] { ApplySecurity(state, 60); });
  EXPECT_EQ(end.code, dos_error::kInvalidHandle);
  t.platform.files = &t.files;
  EXPECT_EQ(state.files.ExitInfo.Security(), 1);
}

}  // namespace
}  // namespace tiva
