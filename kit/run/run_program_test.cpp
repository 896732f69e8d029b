#include "kit/run/run_program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/run/start_door.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"
#include "tools/sample_system.h"

namespace tiva {
namespace {

constexpr std::size_t kMinutesLeftOffset = 1293;

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WriteSampleSystem(dir.path(), SampleSystemOptions{}), "");
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    t.environment.Set("RA", "C:\\RA");
    const IoValue<std::string> start = t.files.CurrentDirectory();
    ASSERT_TRUE(start.ok());
    original_dir = start.value;
    ASSERT_TRUE(t.files.ChangeDirectory(dir.path() + "/RA/NODE1").ok());
  }
  void TearDown() override { (void)t.files.ChangeDirectory(original_dir); }

  // Starts the door, gives the caller 7 minutes and checks that the
  // user-does file is there, then does `then`.
  template <class Then>
  ProgramOutcome Run(Then then) {
    return RunProgram(t.platform, [&](DoorState& state) {
      StartDoor(state);
      state.files.ExitInfo.SetMinutesLeft(7);
      EXPECT_TRUE(dir.Exists("RA/USERDOES.1") || dir.Exists("RA/UserDoes.1"));
      then(state);
    });
  }
  int MinutesLeftInFile() const {
    return static_cast<unsigned char>(dir.Read("RA/NODE1/EXITINFO.BBS").at(kMinutesLeftOffset));
  }
  bool UserDoesGone() const { return !dir.Exists("RA/USERDOES.1") && !dir.Exists("RA/UserDoes.1"); }
  static bool Noted(const ProgramOutcome& outcome, std::string_view text) {
    for (const std::string& notice : outcome.notices)
      if (notice.find(text) != std::string::npos) return true;
    return false;
  }

  TempDir dir;
  TestPlatform t;
  std::string original_dir;
};

// Whatever the door's code throws, the caller is handed back the usual way.
TEST_F(RunProgramTest, AnExceptionFromTheDoorEndsWithTheDropFileWrittenBack) {
  struct Case {
    std::function<void()> fail;
    std::string_view said;
  };
  const Case cases[] = {
      {[] { throw std::runtime_error("the score table is broken"); }, "the door failed: the score table is broken"},
      {[] { throw 42; }, "the door failed: an exception that is not a std::exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ASSERT_EQ(WriteSampleSystem(dir.path(), SampleSystemOptions{}), "");
    const ProgramOutcome outcome = Run([&](DoorState&) { c.fail(); });
    EXPECT_EQ(outcome.code, kDoorFailedExitCode);
    EXPECT_TRUE(Noted(outcome, c.said));
    EXPECT_EQ(MinutesLeftInFile(), 7);
    EXPECT_TRUE(UserDoesGone());
    EXPECT_NE(dir.Read("RA/RA.LOG").find(std::string(c.said)), std::string::npos) << dir.Read("RA/RA.LOG");
  }
}

TEST_F(RunProgramTest, AnEndingTheDoorSwallowsStillEndsTheProgram) {
  bool went_on = false;
  // A door that swallows the ending and returns ends with its code.
  ProgramOutcome outcome = Run([&](DoorState&) {
    try {
      Halt(3);
    } catch (...) {
    }
  });
  EXPECT_EQ(outcome.code, 3);
  EXPECT_EQ(MinutesLeftInFile(), 7);
  EXPECT_TRUE(UserDoesGone());

  // One that goes on is ended by its next kit call.
  ASSERT_EQ(WriteSampleSystem(dir.path(), SampleSystemOptions{}), "");
  outcome = Run([&](DoorState& state) {
    try {
      RunError(106);
    } catch (...) {
    }
    Write(state, "still here");
    went_on = true;
  });
  EXPECT_EQ(outcome.code, 106);
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(UserDoesGone());

  // A std::exception handler never sees an ending at all.
  ASSERT_EQ(WriteSampleSystem(dir.path(), SampleSystemOptions{}), "");
  bool seen = false;
  outcome = Run([&](DoorState&) {
    try {
      Halt(0);
    } catch (const std::exception&) {
      seen = true;
    }
  });
  EXPECT_FALSE(seen);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(Noted(outcome, "the door failed"));
}

TEST_F(RunProgramTest, ASwallowedEndingWinsOverALaterFailure) {
  const ProgramOutcome outcome = Run([&](DoorState&) {
    try {
      Halt(5);
    } catch (...) {
    }
    throw std::runtime_error("later");
  });
  EXPECT_EQ(outcome.code, 5);
  EXPECT_FALSE(Noted(outcome, "the door failed"));
}

}  // namespace
}  // namespace tiva
