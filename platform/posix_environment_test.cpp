#include "platform/posix_environment.h"

#include <stdlib.h>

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

}  // namespace
}  // namespace tiva
