#include "platform/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/control_chars.h"
#include "platform/raw_terminal.h"
#include "platform/signals.h"

namespace tiva {

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr std::size_t kEmergencyMax = 64;
constexpr int kWriteWaitMs = 1000;

// What a signal handler needs to give the terminal back, prepared in
// advance so that the handler only calls write() and tcsetattr(). The
// leave sequence has two slots: the one not in use is filled, then
// `current` switches, so a handler never sees a half-written one.
struct Emergency {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  bool is_terminal = false;
  termios saved{};
  char leave[2][kEmergencyMax] = {};
  std::size_t leave_length[2] = {};
  volatile std::sig_atomic_t current = 0;
  const void* owner = nullptr;
};

Emergency emergency;
struct sigaction previous_actions[kSignalCount];

void EmergencyRestore() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  const int slot = emergency.current;
  if (emergency.leave_length[slot] > 0) {
    [[maybe_unused]] ssize_t ignored = write(emergency.fd, emergency.leave[slot], emergency.leave_length[slot]);
  }
  if (emergency.is_terminal) tcsetattr(emergency.fd, TCSANOW, &emergency.saved);
}

extern "C" void RestoreOnSignal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  EmergencyRestore();
  for (int i = 0; i < kSignalCount; ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &previous_actions[i], nullptr);
  }
  // A fault raised by an instruction happens again when the handler
  // returns, now under the previous disposition; a signal that was sent
  // has to be sent again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGINT || sig == SIGQUIT || sig == SIGABRT) {
    raise(sig);
  }
  errno = saved_errno;
}

extern "C" void RestoreAtExit() { EmergencyRestore(); }

void InstallEmergencyHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreAtExit);
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = RestoreOnSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], nullptr, &previous_actions[i]);
    // A signal the program was started with ignored stays ignored.
    if (previous_actions[i].sa_handler == SIG_IGN && !(previous_actions[i].sa_flags & SA_SIGINFO)) continue;
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

void SetEmergencyLeave(std::string_view leave) {
  // CAN first: a signal may cut a sequence in half, and CAN makes the
  // terminal drop it, as VT100-style terminals do.
  const int slot = 1 - emergency.current;
  std::size_t length = 0;
  emergency.leave[slot][length++] = kCtrlX;
  for (char c : leave) {
    if (length == kEmergencyMax) break;
    emergency.leave[slot][length++] = c;
  }
  emergency.leave_length[slot] = leave.empty() ? 0 : length;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergency.current = slot;
}

// The terminal's size; unknown (0x0) for a descriptor that is no terminal.
TerminalSize ReadTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

// True when the door's process group is the one the terminal's keys go to
// (only ever so on the door's controlling terminal).
bool IsForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// A shell run on the terminal may have put a job of its own in the
// foreground and left it there (killed, say, before it could hand the
// terminal back). Only the door's own controlling terminal can be taken.
void TakeForeground(int fd) {
  if (tcgetsid(fd) != getsid(0) || IsForeground(fd)) return;
  // Asked from a background process group, the change itself sends
  // SIGTTOU, which would stop the door.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  tcsetpgrp(fd, getpgrp());
  sigaction(SIGTTOU, &previous, nullptr);
}

}  // namespace

TerminalConsole::TerminalConsole(int fd, FdOwnership ownership, TerminalCharset charset)
    : fd_(fd), ownership_(ownership), saved_(std::make_unique<termios>()), renderer_(charset) {
  InstallEmergencyHandlers();
  Take(FoundSettings::kReadAgain);
  start_size_ = ReadTerminalSize(fd_);
}

TerminalConsole::~TerminalConsole() {
  Restore();
  if (emergency.owner == this) emergency.owner = nullptr;
  if (ownership_ == FdOwnership::kOwned && fd_ >= 0) close(fd_);
}

void TerminalConsole::Take(FoundSettings found) {
  if (fd_ < 0) return;
  emergency.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (found == FoundSettings::kReadAgain) is_terminal_ = tcgetattr(fd_, saved_.get()) == 0;
  if (is_terminal_) {
    termios raw = *saved_;
    MakeRaw(raw);
    tcsetattr(fd_, TCSADRAIN, &raw);
  }
  taken_ = true;
  renderer_.SetTerminalSize(ReadTerminalSize(fd_));
  renderer_.Invalidate();
  drawn_changes_.reset();
  leave_.clear();
  emergency.fd = fd_;
  emergency.is_terminal = is_terminal_;
  emergency.saved = *saved_;
  emergency.owner = this;
  SetEmergencyLeave(leave_);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergency.armed = 1;
}

void TerminalConsole::Present(const Screen& screen) {
  if (fd_ < 0) return;
  if (!taken_) Take(FoundSettings::kReadAgain);
  // A resized terminal may have moved, wrapped or dropped what it showed:
  // everything is drawn again, whatever the new size.
  if (TakeTerminalResized()) {
    renderer_.Invalidate();
    drawn_changes_.reset();
  }
  if (drawn_changes_ == screen.ChangeCount()) return;
  FollowTerminalSize();
  drawn_changes_ = screen.ChangeCount();
  WriteAll(renderer_.Render(screen));
  leave_ = LeaveSequence(screen, renderer_.Layout());
  if (emergency.owner == this) SetEmergencyLeave(leave_);
}

void TerminalConsole::FollowTerminalSize() {
  // Looked at whenever something is drawn, not only after SIGWINCH: a
  // terminal that is not the door's controlling one sends it none.
  if (is_terminal_) renderer_.SetTerminalSize(ReadTerminalSize(fd_));
}

void TerminalConsole::Restore() {
  if (!taken_) return;
  taken_ = false;
  if (emergency.owner == this) emergency.armed = 0;
  WriteAll(leave_);
  if (is_terminal_) tcsetattr(fd_, TCSADRAIN, saved_.get());
}

int TerminalConsole::HandOver(const Screen& screen) {
  if (fd_ < 0) return -1;
  Present(screen);
  had_foreground_ = is_terminal_ && IsForeground(fd_);
  Restore();
  handed_over_ = true;
  return is_terminal_ ? fd_ : -1;
}

void TerminalConsole::TakeBack() {
  if (!handed_over_) return;
  handed_over_ = false;
  // First of all: from a background process group, setting the terminal
  // or writing to it would stop the door.
  if (had_foreground_) TakeForeground(fd_);
  Take(FoundSettings::kKeep);
}

void TerminalConsole::Beep() {
  if (fd_ >= 0) WriteAll("\a");
}

void TerminalConsole::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd_, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    // A hang-up must not wait behind a terminal that has stopped reading.
    if (wrote < 0 && errno == EINTR && !HangupSignalled()) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor somebody else made non-blocking: wait for room, but
      // not forever for a terminal that has stopped reading.
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kWriteWaitMs) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
    }
    return;  // the terminal is gone: the screen is drawn nowhere
  }
}

}  // namespace tiva
