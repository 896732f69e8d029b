/*
 * Runs real child processes through PosixExec::Run and checks how each one ended, what it wrote,
 * and which descriptors and signals reached it. The fixture builds requests with Program or Shell,
 * and RunCapturing adds a file as standard output and reads it back once Run has returned. The
 * hang-up and keyboard tests do their work inside InChild, where the lambda returns 0 for success
 * and a different number for each failed check, so a failure message tells which step went wrong.
 */
#include "platform/posix_exec.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/io_result.h"
#include "platform/signals.h"
#include "platform/testing/in_child.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

// Prints every argument it gets, one per line in brackets.
constexpr const char* kPrintArguments = "for a; do printf '[%s]\\n' \"$a\"; done";

class PosixExecTest : public ::testing::Test {
 protected:
  // Runs `request` with its standard output going to a file, and returns
  // what the child wrote there.
  std::string RunCapturing(ExecRequest request, ExecResult* result = nullptr) {
    // Every call uses the same file name, so O_TRUNC is what keeps the output of an earlier call
    // out of this one's result.
    const std::string out_path = dir_.Path("out.txt");
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(out, 0);
    request.standard_output = out;
    const ExecResult ran = exec_.Run(request);
    close(out);
    if (result != nullptr) *result = ran;
    return dir_.Read("out.txt");
  }
  static ExecRequest Program(std::string program, std::vector<std::string> arguments = {}) {
    ExecRequest request;
    request.program = std::move(program);
    request.arguments = std::move(arguments);
    return request;
  }
  static ExecRequest Shell(std::string script, std::vector<std::string> arguments = {}) {
    // With sh -c, the word after the script becomes $0. The extra "sh" fills that place so that
    // the caller's arguments start at $1; without it the first of them would be missing from "$@".
    ExecRequest request = Program("/bin/sh", {"-c", std::move(script), "sh"});
    for (std::string& a : arguments) request.arguments.push_back(std::move(a));
    return request;
  }

  TempDir dir_;
  PosixExec exec_;
};

TEST_F(PosixExecTest, EveryArgumentArrivesExactlyAsGiven) {
  // A shell in between would change most of these: the empty one would vanish, "two words" would
  // split, "$(echo no)" would be run and "*" replaced by file names. The bytes ff fe are not valid
  // UTF-8 and must pass through untouched.
  const std::vector<std::string> kArguments = {
      "plain", "two words", "", "$(echo no)", "`echo no`", "a;b|c&d", "'\"\\", "line\nbreak", "\xff\xfe", "*", "-n",
  };
  ExecResult result;
  const std::string out = RunCapturing(Shell(kPrintArguments, kArguments), &result);
  std::string expected;
  for (const std::string& a : kArguments) expected += "[" + a + "]\n";
  EXPECT_EQ(result.ending, ExecEnding::kExited);
  EXPECT_EQ(out, expected);
}

TEST_F(PosixExecTest, ReportsTheExitCode) {
  // An exit status has eight bits, so 0 and 255 are the two ends of its range.
  for (const int code : {0, 1, 7, 255}) {
    const ExecResult result = exec_.Run(Shell("exit " + std::to_string(code)));
    EXPECT_EQ(result.ending, ExecEnding::kExited) << code;
    EXPECT_EQ(result.exit_code, code);
  }
}

TEST_F(PosixExecTest, ReportsTheSignalThatEndedTheChild) {
  // SIGINT too: the parent ignores it meanwhile, the child does not.
  for (const int signal : {SIGTERM, SIGKILL, SIGHUP, SIGINT}) {
    // $$ is the shell's own process id, so the script kills itself. Were the signal still ignored
    // in the child, the shell would run off the end of the script and the ending would be kExited.
    const ExecResult result = exec_.Run(Shell("kill -" + std::to_string(signal) + " $$"));
    EXPECT_EQ(result.ending, ExecEnding::kSignalled) << signal;
    EXPECT_EQ(result.signal, signal);
  }
}

TEST_F(PosixExecTest, AProgramThatCannotStartGivesTheDosError) {
  dir_.Write("not-executable", "#!/bin/sh\n");
  struct Case {
    std::string program;
    int error;
  };
  const Case kCases[] = {
      {dir_.Path("missing"), dos_error::kFileNotFound},
      {"tiva-no-such-program-anywhere", dos_error::kFileNotFound},
      {dir_.Path("not-executable"), dos_error::kAccessDenied},
      {dir_.path(), dos_error::kAccessDenied},
  };
  for (const Case& c : kCases) {
    const ExecResult result = exec_.Run(Program(c.program));
    EXPECT_EQ(result.ending, ExecEnding::kNotStarted) << c.program;
    EXPECT_EQ(result.error, c.error) << c.program;
    EXPECT_FALSE(result.error_text.empty());
  }
}

TEST_F(PosixExecTest, ABareNameIsLookedUpOnThePath) {
  ExecResult result;
  // Shell names /bin/sh by its full path, so this request is built with Program: a name without a
  // slash has to be searched for.
  const std::string out = RunCapturing(Program("sh", {"-c", "echo found"}), &result);
  EXPECT_EQ(result.ending, ExecEnding::kExited);
  EXPECT_EQ(out, "found\n");
}

TEST_F(PosixExecTest, StartsInTheWorkingDirectoryGiven) {
  dir_.MakeDir("sub");
  ExecRequest request = Shell("pwd");
  request.working_directory = dir_.Path("sub");
  EXPECT_EQ(RunCapturing(request), dir_.Path("sub") + "\n");

  // The program itself exists, so the error here is about the directory: a failed change of
  // directory counts as a failed start, not as an exit code of the child.
  request.working_directory = dir_.Path("no-such-dir");
  const ExecResult result = exec_.Run(request);
  EXPECT_EQ(result.ending, ExecEnding::kNotStarted);
  EXPECT_EQ(result.error, dos_error::kFileNotFound);
}

TEST_F(PosixExecTest, StandardInputComesFromTheDescriptorGiven) {
  dir_.Write("in.txt", "typed line\n");
  const int in = open(dir_.Path("in.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  ExecRequest request = Shell("read line; echo \"got $line\"");
  request.standard_input = in;
  EXPECT_EQ(RunCapturing(request), "got typed line\n");
  close(in);
}

TEST_F(PosixExecTest, OnlyKeptDescriptorsReachTheChild) {
  struct Case {
    int flags;  // how the parent opened it
    bool kept;
    bool inherited;
  };
  const Case kCases[] = {
      {0, false, false},  // inheritable in the parent, still closed for the child
      {0, true, true},
      {O_CLOEXEC, true, true},  // kept even though the parent marked it
      {O_CLOEXEC, false, false},
  };
  for (const Case& c : kCases) {
    const int fd = open("/dev/null", O_WRONLY | c.flags);
    // Descriptors 0 to 2 are the child's standard streams and would be found there whatever was
    // kept, so a lower number would prove nothing.
    ASSERT_GE(fd, 3);
    ExecRequest request = Shell("test -e /proc/self/fd/" + std::to_string(fd));
    if (c.kept) request.kept_descriptors.push_back(fd);
    const ExecResult result = exec_.Run(request);
    EXPECT_EQ(result.ending, ExecEnding::kExited);
    EXPECT_EQ(result.exit_code == 0, c.inherited) << "flags " << c.flags << " kept " << c.kept;
    close(fd);
  }
}

TEST_F(PosixExecTest, WithoutADescriptorTheChildHasTheNullDevice) {
  // Standard output is left out because RunCapturing points it at the file. On the null device
  // read meets the end of input at once and fails, which makes the script print "end".
  ExecRequest request = Shell("readlink /proc/self/fd/0 /proc/self/fd/2; read line || echo end");
  request.standard_input = -1;
  request.standard_error = -1;
  EXPECT_EQ(RunCapturing(request), "/dev/null\n/dev/null\nend\n");
}

TEST_F(PosixExecTest, AKeptConnectionIsTheChildsToUse) {
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
  ExecRequest request = Shell("echo to the caller >&" + std::to_string(pair[0]));
  request.kept_descriptors.push_back(pair[0]);
  EXPECT_EQ(exec_.Run(request).exit_code, 0);
  char buffer[64] = {};
  // The child has ended by now, so its line already waits in the socket's buffer and one read
  // fetches it.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(read(pair[1], buffer, sizeof buffer))), "to the caller\n");
  close(pair[0]);
  close(pair[1]);
}

TEST_F(PosixExecTest, WaitingTakesNoProcessorTime) {
  rusage before{};
  rusage after{};
  // RUSAGE_SELF leaves out child processes, so only the cost of the waiting itself is measured.
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(exec_.Run(Program("sleep", {"0.5"})).exit_code, 0);
  getrusage(RUSAGE_SELF, &after);
  const auto micros = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  // 50000 microseconds is a tenth of the half second slept; a wait that polled without pause would
  // use far more.
  EXPECT_LT(micros(after) - micros(before), 50000L);
}

constexpr int kGraceMs = 300;
// After the program said it is ready: long enough for the wait to be asleep.
constexpr int kSignalAfterMs = 100;
// Well below the second after which the wait looks again by itself: the
// signal must wake it.
constexpr int kWakeBoundMs = 800;
constexpr int kClockSlackMs = 5;

// Sends `sig` to this process from another thread (which blocks every
// signal itself, so the one waiting gets it) kSignalAfterMs after
// `ready_file` appears: the program writes it once its own signal
// dispositions are set, so a slow start on a busy machine cannot take the
// signal meant for later. Notes when it was sent.
std::thread SignalWhenReady(int sig, std::string ready_file, std::chrono::steady_clock::time_point* sent_at) {
  return std::thread([sig, ready_file = std::move(ready_file), sent_at] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    // When the time is up the signal is sent all the same, so that a program that never got ready
    // does not keep Run waiting for its whole sleep.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (access(ready_file.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kSignalAfterMs));
    *sent_at = std::chrono::steady_clock::now();
    kill(getpid(), sig);
  });
}

TEST_F(PosixExecTest, AHangupEndsTheChild) {
  struct Case {
    const char* name;
    const char* script;  // run with the ready file's path as $1
    int ended_by;
    int at_least_ms;  // counted from the signal
  };
  // exec keeps the process id, and ignored signals stay ignored across it, so in the second case
  // sleep itself is deaf to both requests and only SIGKILL ends it.
  const Case kCases[] = {
      {"a program that ends on SIGHUP", ": > \"$1\"; exec sleep 30", SIGHUP, 0},
      {"a program deaf to SIGHUP and SIGTERM", "trap '' HUP TERM; : > \"$1\"; exec sleep 30", SIGKILL, kGraceMs},
  };
  const std::string ready = dir_.Path("ready");
  for (const Case& c : kCases) {
    // The child's ending is the same for both: SIGHUP is what ends the first program even when the
    // door itself got SIGTERM.
    for (const int hangup : {SIGHUP, SIGTERM}) {
      // A file left from the round before would set off the sender before this child has set its
      // traps.
      std::remove(ready.c_str());
      const int failed = InChild([&] {
        InstallSignalHandlers();
        PosixExec exec(kGraceMs);
        ExecRequest request = Shell(c.script, {ready});
        request.stop_requested = HangupSignalled;
        std::chrono::steady_clock::time_point sent_at;
        std::thread sender = SignalWhenReady(hangup, ready, &sent_at);
        const ExecResult result = exec.Run(request);
        // Joining makes sent_at final before it is read below, and a thread object must not be
        // destroyed while still joinable.
        sender.join();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent_at).count();
        if (result.ending != ExecEnding::kSignalled) return 1;
        if (result.signal != c.ended_by) return 2;
        // A few milliseconds' slack: the grace is counted in whole ones.
        if (ms < c.at_least_ms - kClockSlackMs) return 3;
        // With a grace of 300 ms the deaf program must end between 295 and 1100 ms after the
        // signal, the other one within 800 ms.
        if (ms > c.at_least_ms + kWakeBoundMs) return 4;
        // The request must still be visible after Run, so that the caller can act on the hang-up
        // too.
        return HangupSignalled() ? 0 : 5;
      });
      EXPECT_EQ(failed, 0) << c.name << ", signal " << hangup;
    }
  }
}

TEST_F(PosixExecTest, KeyboardSignalsDuringTheRunAreTheChildsNotTheDoors) {
  for (const int sig : {SIGINT, SIGQUIT}) {
    const int failed = InChild([&] {
      InstallSignalHandlers();
      PosixExec exec;
      // $PPID is the process that called Run, so the signal hits it in the middle of its wait.
      // Exit code 7 then shows that the wait was not cut short and the child ran to its end.
      ExecRequest request = Shell("kill -" + std::to_string(sig) + " $PPID; exit 7");
      request.stop_requested = HangupSignalled;
      const ExecResult result = exec.Run(request);
      if (result.ending != ExecEnding::kExited || result.exit_code != 7) return 1;
      if (HangupSignalled()) return 2;
      // Afterwards the signal is noted again as before.
      raise(sig);
      // raise returns only after a handler has run, so the flag can be read at once. If Run had
      // left the signal ignored, it would still be unset.
      return HangupSignalled() ? 0 : 3;
    });
    EXPECT_EQ(failed, 0) << "signal " << sig;
  }
}

}  // namespace
}  // namespace tiva
