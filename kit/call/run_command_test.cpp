#include "kit/call/run_command.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class RunCommandTest : public ::testing::Test {
 protected:
  RunCommandTest() : original_dir_(t_.files.CurrentDirectory().value) {
    dir_.MakeDir("start");
    dir_.MakeDir("elsewhere");
    state_.files.StartDir = dir_.Path("start");
    state_.files.ExitInfoPath = dir_.Path("EXITINFO.BBS");
    state_.files.DefaultLogFile = dir_.Path("door.log");
    state_.files.ExitInfoRead = true;
    state_.files.ExitInfo.SetUserName("John Smith");
    state_.files.ExitInfo.SetMinutesLeft(45);
    dir_.Write("EXITINFO.BBS", std::string(kExitInfoSize, '\0'));
    EXPECT_TRUE(t_.files.ChangeDirectory(dir_.Path("elsewhere")).ok());
  }
  ~RunCommandTest() override { (void)t_.files.ChangeDirectory(original_dir_); }

  // The drop file as the program finds it on disk.
  ExitInfoRecord ExitInfoOnDisk() {
    ExitInfoRecord record;
    const std::string bytes = dir_.Read("EXITINFO.BBS");
    for (std::size_t i = 0; i < bytes.size() && i < kExitInfoSize; ++i) {
      record.Bytes()[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return record;
  }
  void WriteExitInfoOnDisk(const ExitInfoRecord& record) {
    dir_.Write("EXITINFO.BBS", std::span<const std::uint8_t>(record.Bytes().data(), kExitInfoSize));
  }

  TempDir dir_;
  TestPlatform t_;
  std::string original_dir_;
  HookedDoorState state_{t_.platform};
};

TEST_F(RunCommandTest, TheProgramRunsFromStartDirWithTheCallFrozen) {
  bool checked = false;
  t_.exec.while_running = [&](const ExecRequest&) {
    EXPECT_TRUE(state_.call.TimeFrozen);
    EXPECT_EQ(t_.files.CurrentDirectory().value, dir_.Path("start"));
    EXPECT_EQ(ExitInfoOnDisk().MinutesLeft(), 45);  // written before the run
    ExitInfoRecord changed = ExitInfoOnDisk();
    changed.SetMinutesLeft(30);
    WriteExitInfoOnDisk(changed);
    t_.clock.Advance(5000);
    checked = true;
  };
  RunCommand(state_, "/bin/door *F \"*L x\"");

  ASSERT_TRUE(checked);
  ASSERT_EQ(t_.exec.runs.size(), 1U);
  EXPECT_EQ(t_.exec.runs[0].program, "/bin/door");
  EXPECT_EQ(t_.exec.runs[0].arguments, (std::vector<std::string>{"John", "Smith x"}));
  EXPECT_FALSE(state_.call.TimeFrozen);
  EXPECT_EQ(t_.files.CurrentDirectory().value, dir_.Path("elsewhere"));
  EXPECT_EQ(state_.files.ExitInfo.MinutesLeft(), 30);                                    // read back after
  EXPECT_EQ(state_.call.Monitor.LastTick, static_cast<std::int32_t>(t_.clock.Ticks()));  // the run is not counted
}

TEST_F(RunCommandTest, WantsChatIsClearedAfterTheProgramOnlyWhenAsked) {
  for (const bool clear : {false, true}) {
    t_.exec.while_running = [&](const ExecRequest&) {
      ExitInfoRecord changed = ExitInfoOnDisk();
      changed.SetWantsChat(1);
      WriteExitInfoOnDisk(changed);
    };
    RunCommand(state_, clear ? "/bin/door *#" : "/bin/door");
    EXPECT_EQ(state_.files.ExitInfo.WantsChat(), clear ? 0 : 1) << clear;
  }
}

TEST_F(RunCommandTest, TheHookRunsTheProgramWhenAskedFor) {
  std::string seen;
  state_.call.RunProgramHook = [&](std::string_view program, std::string_view parameters) {
    seen = std::string(program) + "|" + std::string(parameters);
  };
  t_.environment.Set("COMSPEC", "/bin/sh");
  RunCommand(state_, "*C*M /c  dir *N");
  EXPECT_EQ(seen, "/bin/sh|/c  dir 0");
  EXPECT_TRUE(t_.exec.runs.empty());

  RunCommand(state_, "*C /c");  // without *M the hook is passed by
  EXPECT_EQ(t_.exec.runs.size(), 1U);
}

TEST_F(RunCommandTest, AProgramThatCannotStartIsLoggedAndTheCallGoesOn) {
  t_.exec.result.ending = ExecEnding::kNotStarted;
  t_.exec.result.error = 2;
  t_.exec.result.error_text = "No such file or directory";
  state_.call.TimeFrozen = false;
  RunCommand(state_, "/bin/missing");
  EXPECT_FALSE(state_.call.TimeFrozen);
  EXPECT_NE(dir_.Read("door.log").find("/bin/missing: No such file or directory (error 2)"), std::string::npos)
      << dir_.Read("door.log");
}

}  // namespace
}  // namespace tiva
