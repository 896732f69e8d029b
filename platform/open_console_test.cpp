#include "platform/open_console.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>

namespace tiva {
namespace {

TEST(OpenConsoleTest, NoneDrawsNowhere) {
  for (CallerLink link : {CallerLink::kElsewhere, CallerLink::kStandardStreams}) {
    OpenedConsole opened = OpenConsole(std::string("none"), link);
    ASSERT_NE(nullptr, opened.console);
    EXPECT_EQ(-1, opened.fd);
    std::array<std::uint8_t, kScreenBytes> bytes{};
    Screen screen(bytes);
    opened.console->Present(screen);
    opened.console->Beep();
    opened.console->Restore();
  }
}

TEST(OpenConsoleTest, MissingDeviceIsAnError) {
  OpenedConsole opened = OpenConsole(std::string("/dev/no-such-terminal"), CallerLink::kElsewhere);
  EXPECT_EQ(nullptr, opened.console);
  EXPECT_NE(std::string::npos, opened.error.find("/dev/no-such-terminal")) << opened.error;
}

TEST(OpenConsoleTest, DevicePathIsTakenAndGivenBack) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
  {
    OpenedConsole opened = OpenConsole(std::string(name), CallerLink::kStandardStreams);
    ASSERT_NE(nullptr, opened.console) << opened.error;
    EXPECT_GE(opened.fd, 0);
    termios t{};
    ASSERT_EQ(0, tcgetattr(slave, &t));
    EXPECT_FALSE(t.c_lflag & ICANON);
  }
  termios t{};
  ASSERT_EQ(0, tcgetattr(slave, &t));
  EXPECT_TRUE(t.c_lflag & ICANON);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tiva
