/*
 * Checks RunCommand against a fake platform and a drop file in a temporary directory. What must
 * hold during the run is checked inside the while_running callback, where a test can also play the
 * program by changing the file, the clock or the hangup flag. What must hold afterwards is read
 * from DoorState, the log and the recorded requests. The fixture starts outside StartDir, so that
 * both the change of directory and the return from it show.
 */
#include "kit/call/run_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "kit/run/kit_hooks_testing.h"
#include "kit/term/link.h"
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
    // A blank record of full size: the 45 minutes a program finds later can then only come from
    // RunCommand's own write.
    dir_.Write("EXITINFO.BBS", std::string(kExitInfoSize, '\0'));
    EXPECT_TRUE(t_.files.ChangeDirectory(dir_.Path("elsewhere")).ok());
  }
  ~RunCommandTest() override { (void)t_.files.ChangeDirectory(original_dir_); }

  // The door's link as the start-up leaves it: for a remote call open on
  // COM1, for a local one none at all.
  void StartCall(bool local) {
    // Dropping the old port first lets a test call this once per case without the previous case's
    // link showing through.
    state_.link.Port.reset();
    state_.link.ComPort = kNoComPort;
    t_.serial.open = false;
    state_.LocalMode = local;
    state_.files.DorInfoPort = 1;
    StartLink(state_);
    // Cleared after StartLink, so that the recorded port calls are those of the run alone and
    // runs[0] is the run under test.
    t_.serial.calls.clear();
    t_.exec.runs.clear();
  }
  std::string Log() { return dir_.Exists("door.log") ? dir_.Read("door.log") : std::string(); }

  // The drop file as the program finds it on disk.
  ExitInfoRecord ExitInfoOnDisk() {
    ExitInfoRecord record;
    const std::string bytes = dir_.Read("EXITINFO.BBS");
    // A file shorter than the record leaves the remaining bytes as constructed; a longer one is
    // cut at kExitInfoSize.
    for (std::size_t i = 0; i < bytes.size() && i < kExitInfoSize; ++i) {
      record.Bytes()[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return record;
  }
  void WriteExitInfoOnDisk(const ExitInfoRecord& record) {
    dir_.Write("EXITINFO.BBS", std::span<const std::uint8_t>(record.Bytes().data(), kExitInfoSize));
  }

  // The order matters: t_ must exist before original_dir_ is read from it. Both dir_ and t_
  // outlive the destructor's body, which leaves the temporary directory before dir_ goes.
  TempDir dir_;
  TestPlatform t_;
  std::string original_dir_;
  HookedDoorState state_{t_.platform};
};

TEST_F(RunCommandTest, TheProgramRunsFromStartDirWithTheCallFrozen) {
  // Set at the end of the callback; without it the test would pass over checks that never ran.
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
  // *F gives John and *L gives Smith. The quotes hold the expanded name and the x together, so the
  // program gets two arguments, "John" and "Smith x".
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
      // The program raises the flag in both rounds, so the value left in memory depends on *#
      // alone: 1 without it, 0 with it.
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
  // *C becomes the COMSPEC value and *N becomes 0. The two spaces before dir must survive, since
  // the hook takes the parameters unsplit.
  RunCommand(state_, "*C*M /c  dir *N");
  EXPECT_EQ(seen, "/bin/sh|/c  dir 0");
  EXPECT_TRUE(t_.exec.runs.empty());

  RunCommand(state_, "*C /c");  // without *M the hook is passed by
  EXPECT_EQ(t_.exec.runs.size(), 1U);
}

TEST_F(RunCommandTest, AProgramThatCannotStartIsLoggedAndTheCallGoesOn) {
  // The error number and text set here must both turn up in the log line, after the program's
  // name.
  t_.exec.result.ending = ExecEnding::kNotStarted;
  t_.exec.result.error = 2;
  t_.exec.result.error_text = "No such file or directory";
  state_.call.TimeFrozen = false;
  RunCommand(state_, "/bin/missing");
  EXPECT_FALSE(state_.call.TimeFrozen);
  EXPECT_NE(dir_.Read("door.log").find("/bin/missing: No such file or directory (error 2)"), std::string::npos)
      << dir_.Read("door.log");
}

TEST_F(RunCommandTest, TheLinkIsClosedForTheProgramUnlessKeptOpen) {
  struct Case {
    const char* name;
    const char* line;
    bool local;
    bool open_during;
    std::vector<int> kept;           // what the program inherits
    std::vector<std::string> calls;  // of the port, from the call's start on
  };
  // Without *H a remote port is closed for the run, its descriptor 7 goes to the program, and Init
  // opens it again. With *H there is no Deinit and nothing is inherited, yet Init still follows
  // the run. A local call has no port, so *H makes no difference.
  const Case kCases[] = {
      {"remote", "/bin/door", false, false, {7}, {"Deinit", "Init"}},
      // The door's own copy stays open; the connection is not the program's.
      {"remote, *H", "/bin/door *H", false, true, {}, {"Init"}},
      {"local", "/bin/door", true, false, {}, {}},
      {"local, *H", "/bin/door *H", true, false, {}, {}},
  };
  t_.serial.handed_over_fds = {7};
  for (const Case& c : kCases) {
    StartCall(c.local);
    bool open_during = false;
    t_.exec.while_running = [&](const ExecRequest&) { open_during = t_.serial.open; };
    RunCommand(state_, c.line);
    ASSERT_EQ(t_.exec.runs.size(), 1U) << c.name;
    EXPECT_EQ(open_during, c.open_during) << c.name;
    EXPECT_EQ(t_.exec.runs[0].kept_descriptors, c.kept) << c.name;
    EXPECT_EQ(t_.serial.calls, c.calls) << c.name;
    // Open for both remote cases, whether or not the port was closed in between.
    EXPECT_EQ(t_.serial.open, !c.local) << c.name << ": open again after";
  }
}

TEST_F(RunCommandTest, TheProgramHasTheSysopsTerminalOrTheNullDevice) {
  for (const int terminal : {9, -1}) {
    t_.console.terminal = terminal;
    bool lent = false;
    t_.exec.while_running = [&](const ExecRequest&) { lent = t_.console.handed_over; };
    RunCommand(state_, "/bin/door");
    // The recorded runs pile up over the two rounds, so the newest is the one to look at.
    const ExecRequest& request = t_.exec.runs.back();
    EXPECT_EQ(request.standard_input, terminal);
    EXPECT_EQ(request.standard_output, terminal);
    EXPECT_EQ(request.standard_error, terminal);
    EXPECT_TRUE(lent) << terminal;
    EXPECT_FALSE(t_.console.handed_over) << terminal << ": taken back after";
  }
  // One for each round: the console is handed over even when there is no terminal to give (-1).
  EXPECT_EQ(t_.console.hand_overs, 2);
}

TEST_F(RunCommandTest, ASignalThatEndedTheProgramIsLoggedAnExitCodeIsNot) {
  struct Case {
    ExecResult result;
    const char* logged;  // nullptr: nothing
  };
  ExecResult killed;
  killed.ending = ExecEnding::kSignalled;
  killed.signal = SIGSEGV;
  // Exit code 3 may mean failure to the program, but it is as silent in the log as 0.
  const Case kCases[] = {
      {FakeExec::Exited(0), nullptr},
      {FakeExec::Exited(3), nullptr},
      {killed, "/bin/door ended by signal 11"},
  };
  for (const Case& c : kCases) {
    // Emptied for each case, so that a line logged by an earlier one cannot be found again.
    dir_.Write("door.log", "");
    t_.exec.result = c.result;
    RunCommand(state_, "/bin/door");
    if (c.logged == nullptr) {
      EXPECT_EQ(Log(), "") << c.result.exit_code;
    } else {
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
  }
}

TEST_F(RunCommandTest, AHangupDuringTheRunEndsTheProgramAndTheCallGoesOn) {
  StartCall(false);
  // Starts as true so that the false expected below proves the callback ran and asked.
  bool asked_before = true;
  t_.exec.while_running = [&](const ExecRequest& request) {
    asked_before = request.stop_requested();
    t_.hangup_requested = true;  // the BBS ends the call meanwhile
    // The request asks anew at each call: the same function said no one line before the flag was
    // set. A failed ASSERT here leaves only the callback, not the test.
    ASSERT_TRUE(request.stop_requested());
    ExitInfoRecord changed = ExitInfoOnDisk();
    changed.SetMinutesLeft(12);
    WriteExitInfoOnDisk(changed);
  };
  // The fake does not end the program by itself when the hangup comes, so the outcome is given by
  // hand; SIGHUP is the signal 1 expected in the log.
  t_.exec.result.ending = ExecEnding::kSignalled;
  t_.exec.result.signal = SIGHUP;
  RunCommand(state_, "/bin/door");
  EXPECT_FALSE(asked_before);
  // What follows the run still happens; the call monitor then ends the call.
  EXPECT_EQ(state_.files.ExitInfo.MinutesLeft(), 12);
  EXPECT_FALSE(state_.call.TimeFrozen);
  EXPECT_TRUE(t_.serial.open);
  EXPECT_EQ(t_.files.CurrentDirectory().value, dir_.Path("elsewhere"));
  EXPECT_NE(Log().find("/bin/door ended by signal 1"), std::string::npos) << Log();
}

}  // namespace
}  // namespace tiva
