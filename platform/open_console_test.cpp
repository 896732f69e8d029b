/*
 * Tests the choice of console with pseudo-terminals in place of the sysop's screen. The console
 * opens the slave side by its name, and the test watches from outside: the master side gives what
 * was drawn, and its own slave descriptor shows the terminal's settings. Cases that depend on the
 * locale run in a child process, so the changed environment does not reach the other tests.
 */
#include "platform/open_console.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/testing/in_child.h"

namespace tiva {
namespace {

TEST(OpenConsoleTest, NoneDrawsNowhere) {
  for (CallerLink link : {CallerLink::kElsewhere, CallerLink::kStandardStreams}) {
    OpenedConsole opened = OpenConsole(std::string("none"), link);
    ASSERT_NE(nullptr, opened.console);
    EXPECT_EQ(-1, opened.fd);
    // A console that draws nowhere must still accept the ordinary calls, so that callers need no
    // check for it.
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
    // The device is named outright, so it is opened even with the caller on the standard streams.
    OpenedConsole opened = OpenConsole(std::string(name), CallerLink::kStandardStreams);
    ASSERT_NE(nullptr, opened.console) << opened.error;
    EXPECT_GE(opened.fd, 0);
    termios t{};
    ASSERT_EQ(0, tcgetattr(slave, &t));
    // Terminal settings belong to the device and not to a descriptor, so the console's raw mode is
    // visible through `slave`. Leaving the block destroys the console, which must bring line mode
    // back.
    EXPECT_FALSE(t.c_lflag & ICANON);
  }
  termios t{};
  ASSERT_EQ(0, tcgetattr(slave, &t));
  EXPECT_TRUE(t.c_lflag & ICANON);
  close(master);
  close(slave);
}

// Everything written to the terminal so far.
std::string Drawn(int master) {
  std::string out;
  pollfd p{master, POLLIN, 0};
  char buffer[4096];
  // The zero timeout stops the loop once the output is used up, where a plain read would block.
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

// Each in a child: the locale is read from the process's environment.
TEST(OpenConsoleTest, DrawsInTheLocalesCharacterSet) {
  struct Case {
    const char* locale;
    std::string box_corner;
  };
  // Cell byte 0xC9 is the double-line top left corner of code page 437. A UTF-8 locale gets it as
  // U+2554; the other two get the byte unchanged.
  const Case cases[] = {{"C.UTF-8", "\u2554"}, {"C", "\xC9"}, {"POSIX", "\xC9"}};
  for (const Case& c : cases) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
    const int failed = InChild([&] {
      setenv("LC_ALL", c.locale, 1);
      OpenedConsole opened = OpenConsole(std::string(name), CallerLink::kElsewhere);
      if (!opened.console) return 1;
      std::array<std::uint8_t, kScreenBytes> bytes{};
      Screen screen(bytes);
      screen.PutCell(0, 0, 0xC9, 0x07);
      opened.console->Present(screen);
      // The "m" ends the colour sequence sent just before the cell, which ties the match to a
      // drawn character. The child's result tells the failures apart: 1 for no console, 2 for a
      // corner that was not found.
      return Drawn(master).find("m" + c.box_corner) == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(0, failed) << c.locale;
    close(master);
    close(slave);
  }
}

TEST(OpenConsoleTest, ASmallTerminalGetsANotice) {
  int master = -1, slave = -1;
  char name[256];
  winsize size{};
  size.ws_col = 60;
  size.ws_row = 20;
  ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, &size));
  OpenedConsole opened = OpenConsole(std::string(name), CallerLink::kElsewhere);
  ASSERT_NE(nullptr, opened.console) << opened.error;
  EXPECT_NE(std::string::npos, opened.notice.find("60x20")) << opened.notice;
  opened.console.reset();
  size.ws_col = 80;
  size.ws_row = 25;
  // The same terminal is now 80x25, enough for the whole screen, so a newly opened console has
  // nothing to report.
  ASSERT_EQ(0, ioctl(slave, TIOCSWINSZ, &size));
  EXPECT_EQ("", OpenConsole(std::string(name), CallerLink::kElsewhere).notice);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tiva
