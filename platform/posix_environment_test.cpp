#include "platform/posix_environment.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tiva {
namespace {

class PosixEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIVA_ENV_TEST_A", "first", 1);
    setenv("tiva_env_test_b", "lower", 1);
    setenv("TIVA_ENV_TEST_B", "upper", 1);
    setenv("TIVA_ENV_TEST_EMPTY", "", 1);
  }
  void TearDown() override {
    for (const char* name : {"TIVA_ENV_TEST_A", "tiva_env_test_b", "TIVA_ENV_TEST_B", "TIVA_ENV_TEST_EMPTY"}) {
      unsetenv(name);
    }
  }
  PosixEnvironment environment_;
};

TEST_F(PosixEnvironmentTest, FindsNamesExactlyThenInAnyCase) {
  struct Case {
    std::string_view name;
    std::optional<std::string> value;
  };
  const Case kCases[] = {
      {"TIVA_ENV_TEST_A", "first"},
      {"tiva_env_test_a", "first"},
      {"Tiva_Env_Test_A", "first"},
      {"TIVA_ENV_TEST_B", "upper"},  // the exact name wins over a case variant
      {"tiva_env_test_b", "lower"},
      {"TIVA_ENV_TEST_EMPTY", ""},  // set but empty is not unset
      {"TIVA_ENV_TEST_NONE", std::nullopt},
      {"", std::nullopt},
      {"TIVA_ENV_TEST_A=first", std::nullopt},
      {std::string_view("TIVA_ENV_TEST_A\0X", 17), std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.value, environment_.Get(c.name)) << c.name;
}

TEST_F(PosixEnvironmentTest, TwoProcessesHaveDifferentIds) {
  const int parent = environment_.ProcessId();
  EXPECT_EQ(parent, environment_.ProcessId());
  int pipe_fds[2];
  ASSERT_EQ(0, pipe(pipe_fds));
  const pid_t child = fork();
  if (child == 0) {
    const int id = PosixEnvironment().ProcessId();
    if (PosixEnvironment().ParentProcessId() != parent) _exit(2);
    _exit(write(pipe_fds[1], &id, sizeof id) == sizeof id ? 0 : 1);
  }
  int child_id = 0;
  EXPECT_EQ(static_cast<ssize_t>(sizeof child_id), read(pipe_fds[0], &child_id, sizeof child_id));
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child knows its parent";
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  EXPECT_EQ(child_id, static_cast<int>(child));
  EXPECT_NE(child_id, parent);
}

}  // namespace
}  // namespace tiva
