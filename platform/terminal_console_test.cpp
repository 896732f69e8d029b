/*
 * Drives TerminalConsole mostly against real pseudo-terminals. The console gets the slave end,
 * while the tests read what it draws and type keys at the master end. Output takes bytes out as it
 * reads them, so a call shows what was written since the call before, and tests drop a first full
 * draw that way before looking at the next step. Tests that end the process, change its session or
 * use signals noted process-wide run that part in a child and learn the result from its exit
 * status or a failure number.
 */
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scroll_lock.h"
#include "platform/signals.h"
#include "platform/terminal_keyboard.h"
#include "platform/testing/in_child.h"
#include "platform/testing/terminal_model.h"

namespace tiva {
namespace {

// Owns both ends and closes them when the test is over. An end set to -1 has been closed by the
// test itself and is left alone.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr)); }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // What has been written to the terminal so far.
  std::string Output(int wait_ms = 0) const {
    // Each round waits up to wait_ms for more, so with 0 only what has already arrived is
    // returned. The loop ends on a timeout, an error, or a hangup with nothing left to read.
    std::string out;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) return out;
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return out;
      out.append(buffer, static_cast<std::size_t>(got));
    }
  }
  void Type(const std::string& bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size()));
  }
  // The settings belong to the terminal, not to one descriptor, so this also sees what a console
  // in a child process has set or left behind.
  termios Settings() const {
    termios t{};
    EXPECT_EQ(0, tcgetattr(slave, &t));
    return t;
  }
};

struct TestScreen {
  // Must stay declared before screen: members are initialised in this order, and screen is built
  // from bytes.
  std::array<std::uint8_t, kScreenBytes> bytes{};
  Screen screen{bytes};
};

// With these flags off, control-C and control-S arrive as bytes, and a carriage return is not
// turned into a newline. VMIN and VTIME both 0 make a read return at once when no key is there.
bool IsRaw(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) && !(t.c_iflag & (ICRNL | IXON)) &&
         t.c_cc[VMIN] == 0 && t.c_cc[VTIME] == 0;
}

// Compares the flag words and the two read limits that raw mode depends on; the other control
// characters and the line speeds are not looked at.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(TerminalConsoleTest, RawModeWhileTakenThenGivenBack) {
  Pty pty;
  const termios before = pty.Settings();
  ASSERT_FALSE(IsRaw(before));
  {
    // Borrowed, because the test still reads the settings through the slave after the console is
    // gone, and Pty closes it.
    TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
    EXPECT_TRUE(IsRaw(pty.Settings()));
    console.Restore();
    EXPECT_TRUE(SameSettings(before, pty.Settings()));
  }
  // The destructor ran after an explicit Restore here and must have changed nothing; the next
  // console relies on its destructor alone.
  EXPECT_TRUE(SameSettings(before, pty.Settings()));
  { TerminalConsole console(pty.slave, FdOwnership::kBorrowed); }
  EXPECT_TRUE(SameSettings(before, pty.Settings()));
}

TEST(TerminalConsoleTest, PresentDrawsWhenTheScreenChanged) {
  Pty pty;
  TestScreen t;
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  console.Present(t.screen);
  const std::string first = pty.Output();
  EXPECT_EQ(0u, first.find("\x1b[0m\x1b[H\x1b[2J")) << first.substr(0, 20);
  console.Present(t.screen);
  EXPECT_EQ("", pty.Output());
  t.screen.PutCell(2, 1, 'Q', 0x07);
  console.Present(t.screen);
  // PutCell takes column then row, from 0, while the terminal counts row then column, from 1: cell
  // (2, 1) becomes 2;3. Attribute 0x07 becomes 37 on 40, and the cursor goes back to the top left.
  EXPECT_EQ("\x1b[2;3H\x1b[0;37;40mQ\x1b[1;1H", pty.Output());
}

TEST(TerminalConsoleTest, RestoreLeavesTheScreenVisibleOnce) {
  Pty pty;
  TestScreen t;
  t.screen.PutCell(0, 3, 'x', 0x07);
  {
    TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
    console.Present(t.screen);
    (void)pty.Output();
    console.Restore();
    // The cursor goes to the lowest row with something on it, so that what follows starts below
    // the picture: the x in row 3 gives terminal row 4, then a new line.
    EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[4;1H\r\n", pty.Output());
    console.Restore();
    EXPECT_EQ("", pty.Output());
  }
  EXPECT_EQ("", pty.Output());
}

TEST(TerminalConsoleTest, NothingWrittenWhenNothingWasDrawn) {
  Pty pty;
  { TerminalConsole console(pty.slave, FdOwnership::kBorrowed); }
  // With no Present there is no picture to leave, so the destructor gives back the settings
  // without writing the leave sequence.
  EXPECT_EQ("", pty.Output());
}

TEST(TerminalConsoleTest, PresentAfterRestoreTakesTheTerminalAgain) {
  Pty pty;
  TestScreen t;
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  console.Present(t.screen);
  console.Restore();
  (void)pty.Output();
  EXPECT_FALSE(IsRaw(pty.Settings()));
  // Restore is not final: the next Present sets raw mode again and, as the terminal may have been
  // used in between, clears it and draws everything.
  console.Present(t.screen);
  EXPECT_TRUE(IsRaw(pty.Settings()));
  EXPECT_NE(std::string::npos, pty.Output().find("\x1b[2J"));
}

TEST(TerminalConsoleTest, HandOverLendsTheSettingsFoundAtStartAndTakeBackRedrawsEverything) {
  Pty pty;
  const termios before = pty.Settings();
  TestScreen t;
  t.screen.PutCell(0, 2, 'x', 0x07);
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  console.Present(t.screen);
  (void)pty.Output();

  // What changed since the last look is drawn before the terminal goes.
  t.screen.PutCell(1, 0, 'Q', 0x07);
  EXPECT_EQ(pty.slave, console.HandOver(t.screen));
  EXPECT_TRUE(SameSettings(before, pty.Settings()));
  // First comes the changed cell, then the leave sequence. The x in row 2 is still the lowest
  // text, hence terminal row 3.
  EXPECT_EQ("\x1b[1;2H\x1b[0;37;40mQ\x1b[1;1H\x1b[0m\x1b[?25h\x1b[3;1H\r\n", pty.Output());

  // The program leaves settings of its own behind.
  termios left = pty.Settings();
  // Makes the settings differ from those at the start, so that a console which saved them anew in
  // TakeBack would be caught by the later comparisons.
  left.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  ASSERT_EQ(0, tcsetattr(pty.slave, TCSANOW, &left));
  console.TakeBack();
  EXPECT_TRUE(IsRaw(pty.Settings()));
  // TakeBack only sets the terminal; the drawing waits for the next Present.
  EXPECT_EQ("", pty.Output());

  // Nothing changed on the screen, yet all of it is drawn again.
  console.Present(t.screen);
  const std::string redrawn = pty.Output();
  EXPECT_EQ(0U, redrawn.find("\x1b[0m\x1b[H\x1b[2J")) << redrawn.substr(0, 20);
  EXPECT_NE(std::string::npos, redrawn.find('x'));
  EXPECT_NE(std::string::npos, redrawn.find('Q'));

  // The next hand-over and the final restore give the settings of the
  // start, not the program's.
  (void)console.HandOver(t.screen);
  EXPECT_TRUE(SameSettings(before, pty.Settings()));
  console.TakeBack();
  console.Restore();
  EXPECT_TRUE(SameSettings(before, pty.Settings()));
}

TEST(TerminalConsoleTest, TakeBackWithoutAHandOverDoesNothing) {
  Pty pty;
  TestScreen t;
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  console.Present(t.screen);
  (void)pty.Output();
  // Must not mark the screen for a redraw: the Present that follows finds nothing changed and
  // writes nothing.
  console.TakeBack();
  console.Present(t.screen);
  EXPECT_EQ("", pty.Output());
  EXPECT_TRUE(IsRaw(pty.Settings()));
}

TEST(TerminalConsoleTest, NoTerminalToLend) {
  TestScreen t;
  NullConsole none;
  EXPECT_EQ(-1, none.HandOver(t.screen));
  int fds[2];
  ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
  {
    TerminalConsole console(fds[1], FdOwnership::kBorrowed);
    EXPECT_EQ(-1, console.HandOver(t.screen));  // a pipe is only drawn on
    // The hand-over failed, so this has nothing to undo and must do no harm.
    console.TakeBack();
  }
  close(fds[0]);
  close(fds[1]);
}

// A shell with job control puts its jobs in the terminal's foreground; one
// killed before it could give the terminal back leaves another process
// group there, and the door, in the background, could neither read its
// keys nor set the terminal.
TEST(TerminalConsoleTest, TakeBackTakesTheForegroundBackFromAProgramsJob) {
  Pty pty;
  const int failed = InChild([&] {
    // A new session has no controlling terminal. Taking the pty as one puts this process's group
    // in its foreground, which the job can then take away.
    if (setsid() < 0 || ioctl(pty.slave, TIOCSCTTY, 0) != 0) return 1;
    TestScreen t;
    TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
    if (console.HandOver(t.screen) != pty.slave) return 2;
    int ready[2];
    if (pipe(ready) != 0) return 3;
    const pid_t job = fork();
    if (job == 0) {
      // Once in a group of its own the job is in the background, where tcsetpgrp would raise
      // SIGTTOU and stop it unless the signal is ignored. The byte is written only after the
      // change, so the parent's read waits for it.
      signal(SIGTTOU, SIG_IGN);
      setpgid(0, 0);
      (void)!tcsetpgrp(pty.slave, getpid());
      (void)!write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    // The job leads its own group, so the group's number is its process number. The results are
    // kept in variables so that the job is killed and reaped before any return.
    const bool job_in_front = tcgetpgrp(pty.slave) == job;
    console.TakeBack();
    const bool door_in_front = tcgetpgrp(pty.slave) == getpgrp();
    const bool raw = IsRaw(pty.Settings());
    kill(job, SIGKILL);
    waitpid(job, nullptr, 0);
    if (!job_in_front) return 4;
    if (!door_in_front) return 5;
    return raw ? 0 : 6;
  });
  EXPECT_EQ(0, failed);
}

TEST(TerminalConsoleTest, Beep) {
  Pty pty;
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  console.Beep();
  EXPECT_EQ("\a", pty.Output());
}

TEST(TerminalConsoleTest, KeysArriveRawIncludingControlC) {
  Pty pty;
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  ScrollLockSource scroll_lock(std::nullopt, console.Descriptor());
  TerminalKeyboard keyboard(console.Descriptor(), scroll_lock);
  EXPECT_FALSE(keyboard.KeyWaiting());
  // Six bytes for four keys: control-C, F2 as the three bytes ESC O Q, Enter and control-S. A
  // terminal not in raw mode would take the first and the last for itself.
  pty.Type("\x03\x1bOQ\r\x13");
  std::vector<Key> keys;
  // The bytes need not be ready at once, so this tries up to 100 times with waits of 10 ms, about
  // a second, and asks the keyboard again even when the poll timed out.
  for (int tries = 0; tries < 100 && keys.size() < 4; ++tries) {
    pollfd p{console.Descriptor(), POLLIN, 0};
    poll(&p, 1, 10);
    while (keyboard.KeyWaiting()) keys.push_back(keyboard.ReadKey());
  }
  const std::vector<Key> expected = {{3, 0}, {0, 0x3C}, {13, 0}, {0x13, 0}};
  EXPECT_EQ(expected, keys);
  EXPECT_EQ(0, keyboard.ShiftFlags());
  std::vector<int> fds;
  keyboard.AddWakeDescriptors(fds);
  EXPECT_EQ(std::vector<int>{console.Descriptor()}, fds);
}

TEST(TerminalConsoleTest, KeyboardOfAVanishedTerminalStopsWaking) {
  Pty pty;
  ScrollLockSource scroll_lock(std::string("off"), -1);
  TerminalKeyboard keyboard(pty.slave, scroll_lock);
  close(pty.master);
  // Keeps Pty's destructor from closing the same number a second time.
  pty.master = -1;
  // The keyboard notices the hangup when it looks for a key, so this call has to come before
  // AddWakeDescriptors. A descriptor that stayed in the list would end each later wait at once.
  EXPECT_FALSE(keyboard.KeyWaiting());
  std::vector<int> fds;
  keyboard.AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty());
}

// Runs `ending` in a child that has drawn a screen on the pty, and returns
// the child's wait status and everything it wrote.
struct Ended {
  int status = 0;
  std::string output;
};

// The console is never deleted in the child, so the terminal cannot be given back by its
// destructor; that has to happen on the way out of the process.
Ended RunChildEnding(Pty& pty, const std::function<void()>& ending) {
  const pid_t child = fork();
  if (child == 0) {
    // Several endings would otherwise leave a core file behind.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    close(pty.master);
    static TestScreen t;
    t.screen.PutCell(5, 1, '*', 0x1F);
    auto* console = new TerminalConsole(pty.slave, FdOwnership::kBorrowed);
    console->Present(t.screen);
    ending();
    // Reached only if the ending returned; the caller treats 99 as a failure.
    _exit(99);
  }
  Ended ended;
  // Reads while it waits, because a child whose output fills the terminal's buffer would block and
  // never end. The 10 ms wait in Output also keeps the loop from spinning.
  for (;;) {
    ended.output += pty.Output(10);
    if (waitpid(child, &ended.status, WNOHANG) == child) break;
  }
  // Fetches what the child wrote between the last read and its end.
  ended.output += pty.Output();
  return ended;
}

// A store to a page that may not be touched: a real fault, raised by the
// instruction itself.
void Crash() {
  // PROT_NONE forbids all access, so the store raises SIGSEGV; volatile keeps the compiler from
  // dropping a store that nothing reads.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST(TerminalConsoleTest, GivenBackOnEveryEnding) {
  struct Case {
    const char* name;
    std::function<void()> ending;
    int signal;  // 0: exits with code 3
  };
  const Case cases[] = {
      {"exit", [] { std::exit(3); }, 0},
      {"SIGINT", [] { kill(getpid(), SIGINT); }, SIGINT},
      {"SIGQUIT", [] { kill(getpid(), SIGQUIT); }, SIGQUIT},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"SIGBUS sent", [] { kill(getpid(), SIGBUS); }, SIGBUS},
      {"SIGILL sent", [] { kill(getpid(), SIGILL); }, SIGILL},
      {"segmentation fault", [] { Crash(); }, SIGSEGV},
  };
  for (const Case& c : cases) {
    Pty pty;
    const termios before = pty.Settings();
    const Ended ended = RunChildEnding(pty, c.ending);
    if (c.signal == 0) {
      EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 3) << c.name;
    } else {
      // A sanitizer build reports a fault itself and exits instead.
      const bool killed = WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == c.signal;
      // Stays 0 when the child died of a signal, so death by a different signal than expected
      // fails the check below.
      const int code = WIFEXITED(ended.status) ? WEXITSTATUS(ended.status) : 0;
      EXPECT_TRUE(killed || (code != 0 && code != 99)) << c.name << " status " << ended.status;
    }
    EXPECT_TRUE(SameSettings(before, pty.Settings())) << c.name;
    // The star was put in row 1, so the leave sequence names terminal row 2.
    EXPECT_NE(std::string::npos, ended.output.find("\x1b[0m\x1b[?25h\x1b[2;1H\r\n")) << c.name;
  }
}

}  // namespace
}  // namespace tiva

namespace tiva {
namespace {

// A terminal that has stopped reading (its output buffer full) must not
// keep the door from ending the call when SIGHUP or SIGTERM comes.
TEST(TerminalConsoleTest, AHangupEndsAWriteTheTerminalDoesNotTake) {
  const pid_t child = fork();
  if (child == 0) {
    InstallSignalHandlers();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) _exit(1);
    (void)fcntl(fds[1], F_SETFL, O_NONBLOCK);
    // The pipe is filled without blocking until it takes no more, then set back to blocking, so
    // that the console's next write really gets stuck.
    const std::string chunk(4096, 'x');
    while (write(fds[1], chunk.data(), chunk.size()) > 0) {
    }
    (void)fcntl(fds[1], F_SETFL, 0);
    TerminalConsole console(fds[1], FdOwnership::kBorrowed);
    const pthread_t writer = pthread_self();
    std::atomic<bool> done{false};
    std::atomic<bool> drained{false};
    std::thread sender([&] {
      // A signal that comes before the write has blocked interrupts nothing, so it is sent again
      // every 20 ms, for about two seconds at most.
      for (int i = 0; i < 100 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The handler only notes the signal; it is sent to interrupt the
        // blocked write, not to end the thread.
        pthread_kill(writer, SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
      }
      if (done) return;
      drained = true;  // the write ignored the signals: free it to fail
      std::string sink(1 << 20, '\0');
      (void)!read(fds[0], sink.data(), sink.size());
    });
    // Blocks on the full pipe. It returns either because a signal ended the write, which gives
    // exit code 0, or because the sender made room after its last try, which gives 2.
    console.Beep();
    done = true;
    sender.join();
    _exit(drained ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tiva

namespace tiva {
namespace {

// The pty is not the controlling terminal in the tests that use this, so no SIGWINCH follows by
// itself; a test that wants one raises it.
void SetSize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ASSERT_EQ(0, ioctl(fd, TIOCSWINSZ, &size));
}

// The characters run from '0' to 'z', all printable and none a space. Each row is shifted by 3
// against the one above, and 25 rows give 25 different shifts, so a row drawn in the wrong place
// is noticed: row 0 starts with '0', row 1 with '3'.
void FillWithPattern(Screen& screen) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      screen.PutCell(column, row, static_cast<std::uint8_t>('0' + (row * 3 + column) % 75), 0x07);
    }
  }
}

// True when terminal row i shows screen row rows[i] from the left, and
// nothing else is shown.
bool ShowsScreenRows(const TerminalModel& terminal, const Screen& screen, int columns, const std::vector<int>& rows) {
  if (!terminal.Faults().empty()) return false;
  // Columns past the screen's 80 must be blank. Terminal rows after the last entry of rows are not
  // compared; a caller that cares looks at them itself.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string expected;
    for (int column = 0; column < columns; ++column) {
      expected += column < kScreenColumns ? static_cast<char>(screen.CharAt(column, rows[i])) : ' ';
    }
    if (terminal.RowUtf8(static_cast<int>(i)) != expected) return false;
  }
  return true;
}

std::vector<int> RowsFromTo(int first, int last) {
  std::vector<int> rows;
  for (int row = first; row <= last; ++row) rows.push_back(row);
  return rows;
}

// The redraw runs in a child: SIGWINCH is noted process-wide.
TEST(TerminalConsoleTest, AResizeRedrawsEverythingInTheNewLayout) {
  Pty pty;
  SetSize(pty.slave, 80, 25);
  // The number returned tells which step failed; 0 means none did.
  const int failed = InChild([&pty] {
    InstallSignalHandlers();
    TestScreen t;
    FillWithPattern(t.screen);
    TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
    console.Present(t.screen);
    (void)pty.Output();

    // Without the signal, a still screen costs nothing, not even a look at
    // the size.
    SetSize(pty.slave, 60, 20);
    console.Present(t.screen);
    if (!pty.Output().empty()) return 1;

    raise(SIGWINCH);
    console.Present(t.screen);
    // The model starts empty and is fed only the output since the resize, so it shows the rows
    // correctly only if everything was drawn again.
    TerminalModel small(60, 20);
    small.Feed(pty.Output());
    if (small.Clears() != 1) return 2;
    // Of 20 terminal rows the last two are kept for screen rows 23 and 24, which leaves 18 for
    // screen rows 0 to 17.
    std::vector<int> rows = RowsFromTo(0, 17);
    rows.insert(rows.end(), {23, 24});
    if (!ShowsScreenRows(small, t.screen, 60, rows)) return 3;

    // The size unchanged: a terminal may still have garbled what it showed.
    raise(SIGWINCH);
    console.Present(t.screen);
    if (pty.Output().find("\x1b[2J") == std::string::npos) return 4;

    // A terminal that sends no signal (not the door's controlling one): the
    // new size is found with the next change.
    SetSize(pty.slave, 100, 30);
    t.screen.PutCell(0, 0, '#', 0x07);
    console.Present(t.screen);
    TerminalModel big(100, 30);
    big.Feed(pty.Output());
    if (big.Clears() != 1) return 5;
    if (!ShowsScreenRows(big, t.screen, 100, RowsFromTo(0, 24))) return 6;
    // The rows below the 25 of the screen stay blank.
    for (int row = 25; row < 30; ++row) {
      if (big.RowUtf8(row) != std::string(100, ' ')) return 7;
    }
    return 0;
  });
  EXPECT_EQ(0, failed);
}

TEST(TerminalConsoleTest, TheLeaveSequenceFollowsTheLayout) {
  Pty pty;
  SetSize(pty.slave, 80, 24);
  TestScreen t;
  t.screen.PutCell(0, 24, 'S', 0x1F);  // the status line's last row
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
  console.Present(t.screen);
  (void)pty.Output();
  console.Restore();
  // On 24 rows screen row 24 is shown one row higher, on row 23 counted from 0, so the cursor goes
  // to 24 and not to 25.
  EXPECT_EQ("\x1b[0m\x1b[?25h\x1b[24;1H\r\n", pty.Output());
}

TEST(TerminalConsoleTest, StartNoticeOnlyForASmallTerminal) {
  struct Case {
    int columns, rows;
    bool notice;
  };
  // A size of 0 is not known and counts as large enough; one row too few is already worth a
  // notice.
  const Case cases[] = {{80, 25, false}, {120, 40, false}, {0, 0, false}, {80, 24, true}, {60, 20, true}};
  for (const Case& c : cases) {
    Pty pty;
    SetSize(pty.slave, c.columns, c.rows);
    const TerminalConsole console(pty.slave, FdOwnership::kBorrowed);
    const std::optional<std::string> notice = console.StartNotice();
    EXPECT_EQ(c.notice, notice.has_value()) << c.columns << "x" << c.rows;
    if (notice) {
      EXPECT_NE(std::string::npos, notice->find(std::to_string(c.columns) + "x" + std::to_string(c.rows)));
    }
  }
}

TEST(TerminalConsoleTest, Cp437TerminalGetsRawBytes) {
  Pty pty;
  TestScreen t;
  t.screen.PutCell(0, 0, 0xC9, 0x07);
  t.screen.PutCell(1, 0, 0x1B, 0x07);
  TerminalConsole console(pty.slave, FdOwnership::kBorrowed, TerminalCharset::kCp437);
  console.Present(t.screen);
  const std::string out = pty.Output();
  // Byte 0xC9 goes out as it is, right after the colour sequence. Byte 0x1B would start an escape
  // sequence on the terminal, so '<' is sent in its place.
  EXPECT_NE(std::string::npos, out.find("m\xC9<")) << out.substr(0, 40);
  EXPECT_EQ(std::string::npos, out.find("\u2554"));
}

}  // namespace
}  // namespace tiva
