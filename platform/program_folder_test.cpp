#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/fake_environment.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void Program(const std::string& name, mode_t mode = 0755) {
    dir_.Write(name, std::string_view("#!/bin/sh\n"));
    ASSERT_EQ(chmod(dir_.Path(name).c_str(), mode), 0);
  }

  TempDir dir_;
  FakeEnvironment environment_;
};

TEST_F(ProgramFolderTest, ANameWithASlashGivesItsOwnFolderMadeAbsolute) {
  const struct {
    const char* argv0;
    const char* current;
    const char* folder;
  } cases[] = {
      {"/srv/bbs/doors/quibo/quibo", "/tmp", "/srv/bbs/doors/quibo/"},
      {"doors/quibo", "/srv/bbs", "/srv/bbs/doors/"},
      {"./quibo", "/srv/bbs/doors", "/srv/bbs/doors/"},
      {"../doors/./quibo", "/srv/bbs/node1", "/srv/bbs/node1/../doors/"},
      {"/quibo", "/tmp", "/"},
  };
  for (const auto& c : cases) {
    const ProgramFolder found = FolderOfProgram(c.argv0, environment_, c.current);
    EXPECT_EQ(found.folder, c.folder) << c.argv0;
    EXPECT_FALSE(found.found_on_path) << c.argv0;
  }
}

TEST_F(ProgramFolderTest, ALinkToTheProgramIsNotFollowed) {
  Program("real/quibo");
  dir_.MakeDir("doors");
  ASSERT_EQ(symlink(dir_.Path("real/quibo").c_str(), dir_.Path("doors/quibo").c_str()), 0);
  EXPECT_EQ(FolderOfProgram(dir_.Path("doors/quibo"), environment_, "/").folder, dir_.Path("doors") + "/");
}

TEST_F(ProgramFolderTest, ABareNameIsTheFirstPathFolderThatHoldsItAsAProgram) {
  dir_.Write("a/quibo", std::string_view("not a program"));  // not executable: passed over
  Program("b/quibo");
  Program("c/quibo");
  environment_.Set("PATH", dir_.Path("missing") + ":" + dir_.Path("a") + ":" + dir_.Path("b") + ":" + dir_.Path("c"));
  const ProgramFolder found = FolderOfProgram("quibo", environment_, "/");
  EXPECT_EQ(found.folder, dir_.Path("b") + "/");
  EXPECT_TRUE(found.found_on_path);
}

TEST_F(ProgramFolderTest, AnEmptyPathEntryIsTheCurrentDirectory) {
  Program("quibo");
  environment_.Set("PATH", "/nonexistent::");
  EXPECT_EQ(FolderOfProgram("quibo", environment_, dir_.path()).folder, dir_.path() + "/");
}

TEST_F(ProgramFolderTest, NothingFoundGivesNoFolder) {
  environment_.Set("PATH", dir_.path());
  EXPECT_EQ(FolderOfProgram("quibo", environment_, "/").folder, "");
  EXPECT_EQ(FolderOfProgram("", environment_, "/").folder, "");
  environment_.Unset("PATH");
  EXPECT_EQ(FolderOfProgram("quibo", environment_, "/").folder, "");
}

}  // namespace
}  // namespace tiva
