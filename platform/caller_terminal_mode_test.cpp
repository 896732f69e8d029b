/*
 * Tries the mode switch on a real pseudo-terminal, comparing its settings before, during and
 * after, and on a pipe, which is no terminal.
 */
#include "platform/caller_terminal_mode.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(CallerTerminalModeTest, MakesATerminalRawAndPutsItBack) {
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  ASSERT_NE(before.c_lflag & ECHO, 0u) << "a new pseudo-terminal echoes";
  {
    // The inner block ends this object before the settings are read again, so it is the destructor
    // that puts them back.
    CallerTerminalMode mode;
    mode.Enter(terminal);
    termios raw{};
    ASSERT_EQ(tcgetattr(terminal, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(terminal);
  close(controller);
}

TEST(CallerTerminalModeTest, LeavesAnythingButATerminalAlone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  CallerTerminalMode mode;
  // isatty fails for a pipe, so no descriptor is kept and Restore returns at once.
  mode.Enter(ends[0]);
  mode.Restore();  // nothing to put back, and no harm done
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace tiva
