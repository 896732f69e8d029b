#include "kit/bbsfiles/replace_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix_files.h"
#include "platform/testing/failing_files.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

constexpr std::string_view kOld = "LINE 1\r\nLINE 2\r\n";

class ReplaceFileTest : public ::testing::Test {
 protected:
  ReplaceFileTest() { dir.Write("Door.Sys", kOld); }

  ReplaceOutcome Replace(Files& through, std::string content = "NEW CONTENT\r\n") {
    return ReplaceFileWhole(through, dir.Path("DOOR.SYS"), 1024, [&](std::string_view old) {
      seen = std::string(old);
      return content;
    });
  }

  FakeEnvironment environment;
  PosixFiles files{environment};
  TempDir dir;
  std::string seen;
};

TEST_F(ReplaceFileTest, TheNewContentTakesTheOldFilesPlaceAndName) {
  const ReplaceOutcome outcome = Replace(files);
  EXPECT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome.replaced);
  EXPECT_EQ(seen, kOld);
  EXPECT_EQ(dir.Read("Door.Sys"), "NEW CONTENT\r\n");
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
  EXPECT_FALSE(dir.Exists("DOOR.SYS.new"));
}

// A failure at open, write, sync, owner copy, close or rename leaves the
// old file byte for byte and nothing beside it, and says which step and why.
TEST_F(ReplaceFileTest, AFailureAtAnyStepBeforeTheRenameLeavesTheOldFile) {
  struct Case {
    FileStep fail;
    ReplaceStep reported;
  };
  constexpr Case kCases[] = {
      {FileStep::kOpen, ReplaceStep::kOpen},           {FileStep::kCreate, ReplaceStep::kCreate},
      {FileStep::kWrite, ReplaceStep::kWrite},         {FileStep::kSync, ReplaceStep::kSync},
      {FileStep::kCopyOwner, ReplaceStep::kCopyOwner}, {FileStep::kRename, ReplaceStep::kRename},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.fail));
    FailingFiles failing(files);
    failing.fail = c.fail;
    const ReplaceOutcome outcome = Replace(failing);
    EXPECT_EQ(outcome.failed, c.reported);
    EXPECT_FALSE(outcome.replaced);
    EXPECT_EQ(ReplaceFailureText(outcome), "no space left on device");
    EXPECT_EQ(dir.Read("Door.Sys"), kOld);
    EXPECT_FALSE(dir.Exists("DOOR.SYS.new"));
  }
}

TEST_F(ReplaceFileTest, NothingToWriteLeavesTheFileAlone) {
  const ReplaceOutcome outcome = Replace(files, "");
  EXPECT_EQ(outcome.failed, ReplaceStep::kMake);
  EXPECT_EQ(dir.Read("Door.Sys"), kOld);
  EXPECT_FALSE(dir.Exists("DOOR.SYS.new"));
}

TEST_F(ReplaceFileTest, AFileHeldByAnotherProgramIsNotReplaced) {
  const IoValue<FileHandle> held = files.Open(dir.Path("DOOR.SYS"), open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(held.ok());
  const ReplaceOutcome outcome = Replace(files);
  EXPECT_EQ(outcome.failed, ReplaceStep::kOpen);
  EXPECT_EQ(outcome.result.error, dos_error::kAccessDenied);
  EXPECT_EQ(dir.Read("Door.Sys"), kOld);
  (void)files.Close(held.value);
}

TEST_F(ReplaceFileTest, AMissingFileIsNotMade) {
  dir.Write("Door.Sys", "");
  ASSERT_EQ(0, std::remove(dir.Path("Door.Sys").c_str()));
  EXPECT_EQ(Replace(files).failed, ReplaceStep::kOpen);
  EXPECT_FALSE(dir.Exists("DOOR.SYS"));
  EXPECT_FALSE(dir.Exists("DOOR.SYS.new"));
}

}  // namespace
}  // namespace tiva
