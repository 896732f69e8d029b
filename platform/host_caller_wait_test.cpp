#include "platform/host_caller_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_keyboard.h"

namespace tiva {
namespace {

TEST(HostCallerWait, SaysWhereItWaits) {
  FakeKeyboard keyboard;
  std::vector<std::string> said;
  const CallerWait wait = HostCallerWait(keyboard, nullptr, [&](const std::string& line) { said.push_back(line); });
  wait.announce("[::1]:2323");
  EXPECT_EQ(std::vector<std::string>{"waiting for a caller on [::1]:2323"}, said);
}

TEST(HostCallerWait, WatchesTheSysopsKeyboard) {
  FakeKeyboard keyboard;
  keyboard.wake_fds = {5, 9};
  const CallerWait wait = HostCallerWait(keyboard, nullptr, [](const std::string&) {});
  std::vector<int> fds;
  wait.add_descriptors(fds);
  EXPECT_EQ((std::vector<int>{5, 9}), fds);
}

// A key gives the wait up, and every key typed meanwhile is taken, so none
// reaches the shell after the door.
TEST(HostCallerWait, AKeyGivesUpAndIsTaken) {
  FakeKeyboard keyboard;
  int told = 0;
  const auto note_key = [&told] { ++told; };
  const CallerWait wait = HostCallerWait(keyboard, note_key, [](const std::string&) {});
  EXPECT_FALSE(wait.stop());
  EXPECT_EQ(0, told);
  keyboard.Type("ls -l\r");
  EXPECT_TRUE(wait.stop());
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_EQ(1, told);
}

}  // namespace
}  // namespace tiva
