/*
 * Checks that a forked helper answers in order from its own process and memory, holds none of the
 * test's descriptors, and that Ask gives kNoAnswer once the child has ended.
 */
#include "platform/testing/helper_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace tiva {
namespace {

TEST(HelperProcessTest, AnswersInOrderFromAnotherProcess) {
  const int test_pid = getpid();
  int served = 0;
  HelperProcess helper([&](std::string_view request) {
    ++served;  // the child's copy: the test's stays 0
    if (request == "pid") return static_cast<int>(getpid() == test_pid ? 0 : 1);
    if (request == "count") return served;
    return static_cast<int>(request.size());
  });
  EXPECT_EQ(1, helper.Ask("pid"));
  // The pid request was served first, so this one is the second; the empty and the 5000-byte
  // requests make the later count the fifth.
  EXPECT_EQ(2, helper.Ask("count"));
  EXPECT_EQ(0, helper.Ask(""));
  EXPECT_EQ(5000, helper.Ask(std::string(5000, 'x')));
  EXPECT_EQ(5, helper.Ask("count"));
  EXPECT_EQ(0, served);
}

TEST(HelperProcessTest, TheHelperHoldsNoneOfTheTestsDescriptors) {
  // Must be opened before the fork, or there would be nothing to inherit; O_CLOEXEC acts on exec,
  // not on fork.
  const int before = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(before, 0);
  HelperProcess helper([before](std::string_view) { return fcntl(before, F_GETFD) == -1 ? 0 : 1; });
  EXPECT_EQ(0, helper.Ask("open?"));
  close(before);
}

TEST(HelperProcessTest, AHelperThatEndedGivesNoAnswer) {
  HelperProcess helper([](std::string_view request) {
    if (request == "end") _exit(0);
    return 7;
  });
  EXPECT_EQ(7, helper.Ask("a"));
  EXPECT_EQ(HelperProcess::kNoAnswer, helper.Ask("end"));
  EXPECT_EQ(HelperProcess::kNoAnswer, helper.Ask("a"));
}

}  // namespace
}  // namespace tiva
