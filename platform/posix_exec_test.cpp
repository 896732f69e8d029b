#include "platform/posix_exec.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/io_result.h"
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
    ExecRequest request = Program("/bin/sh", {"-c", std::move(script), "sh"});
    for (std::string& a : arguments) request.arguments.push_back(std::move(a));
    return request;
  }

  TempDir dir_;
  PosixExec exec_;
};

TEST_F(PosixExecTest, EveryArgumentArrivesExactlyAsGiven) {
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
  for (const int code : {0, 1, 7, 255}) {
    const ExecResult result = exec_.Run(Shell("exit " + std::to_string(code)));
    EXPECT_EQ(result.ending, ExecEnding::kExited) << code;
    EXPECT_EQ(result.exit_code, code);
  }
}

TEST_F(PosixExecTest, ReportsTheSignalThatEndedTheChild) {
  for (const int signal : {SIGTERM, SIGKILL, SIGHUP}) {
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
  const std::string out = RunCapturing(Program("sh", {"-c", "echo found"}), &result);
  EXPECT_EQ(result.ending, ExecEnding::kExited);
  EXPECT_EQ(out, "found\n");
}

TEST_F(PosixExecTest, StartsInTheWorkingDirectoryGiven) {
  dir_.MakeDir("sub");
  ExecRequest request = Shell("pwd");
  request.working_directory = dir_.Path("sub");
  EXPECT_EQ(RunCapturing(request), dir_.Path("sub") + "\n");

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
    ASSERT_GE(fd, 3);
    ExecRequest request = Shell("test -e /proc/self/fd/" + std::to_string(fd));
    if (c.kept) request.kept_descriptors.push_back(fd);
    const ExecResult result = exec_.Run(request);
    EXPECT_EQ(result.ending, ExecEnding::kExited);
    EXPECT_EQ(result.exit_code == 0, c.inherited) << "flags " << c.flags << " kept " << c.kept;
    close(fd);
  }
}

}  // namespace
}  // namespace tiva
