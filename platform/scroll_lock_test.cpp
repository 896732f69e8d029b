/*
 * Takes ScrollLockSource through fixed words, a flag file that comes and goes, and no setting at
 * all, checking the flag byte each time. It works with a real temporary directory and a real
 * pseudo-terminal, and passes -1 where no console is to be asked.
 */
#include "platform/scroll_lock.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"

namespace tiva {
namespace {

// The near misses are taken as relative paths, so the zeros also depend on the working directory
// holding no such files.
TEST(ScrollLockSourceTest, FixedSettings) {
  struct Case {
    const char* setting;
    std::uint8_t flags;
  };
  const Case cases[] = {{"on", kScrollLockFlag},
                        {"ON", kScrollLockFlag},
                        {"On", kScrollLockFlag},
                        {"1", kScrollLockFlag},
                        {"true", kScrollLockFlag},
                        {"TRUE", kScrollLockFlag},
                        {"yes", kScrollLockFlag},
                        {"Yes", kScrollLockFlag},
                        {"off", 0},
                        {"OFF", 0},
                        {"0", 0},
                        {"false", 0},
                        {"False", 0},
                        {"no", 0},
                        {"NO", 0},
                        // Not one of the words: a file of that name, and there is none.
                        {"onn", 0},
                        {"11", 0},
                        {"y", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.flags, ScrollLockSource(std::string(c.setting), -1).ShiftFlags()) << c.setting;
  }
}

TEST(ScrollLockSourceTest, FlagFileLookedAtEachTime) {
  char dir[] = "/tmp/scroll_lock_test.XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string path = std::string(dir) + "/sysop-here";
  // One object serves all three checks, so the answers off, on, off show that the path is tested
  // per call and not remembered from construction.
  ScrollLockSource source(path, -1);
  EXPECT_EQ(0, source.ShiftFlags());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(kScrollLockFlag, source.ShiftFlags());
  unlink(path.c_str());
  EXPECT_EQ(0, source.ShiftFlags());
  rmdir(dir);
}

TEST(ScrollLockSourceTest, WithoutSettingOffUnlessAVirtualConsole) {
  EXPECT_EQ(0, ScrollLockSource(std::nullopt, -1).ShiftFlags());
  // An empty setting counts as none, not as an empty path.
  EXPECT_EQ(0, ScrollLockSource(std::string(), -1).ShiftFlags());
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  // The slave end is a terminal but refuses the console LED request, so the source settles on off.
  EXPECT_EQ(0, ScrollLockSource(std::nullopt, slave).ShiftFlags());
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tiva
