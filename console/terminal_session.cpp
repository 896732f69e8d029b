#include "console/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace tiva::console {

namespace {

// Alternate screen, cursor hidden, no automatic wrap; and back. CAN first
// on the way back: a signal may have cut a sequence in half, and CAN makes
// the terminal drop it (ECMA-48).
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l";
constexpr std::string_view kLeaveSequence = "\x18\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr int kWriteWaitMs = 1000;

// What a handler needs to give the terminal back, set before it is armed
// so that the handler only calls write() and tcsetattr().
struct Emergency {
  volatile std::sig_atomic_t armed = 0;
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
};

Emergency emergency;
struct sigaction previous_actions[kFatalCount];

void EmergencyRestore() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  [[maybe_unused]] const ssize_t ignored = write(emergency.out_fd, kLeaveSequence.data(), kLeaveSequence.size());
  tcsetattr(emergency.in_fd, TCSANOW, &emergency.saved);
}

extern "C" void RestoreOnSignal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  EmergencyRestore();
  for (int i = 0; i < kFatalCount; ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &previous_actions[i], nullptr);
  }
  // A fault raised by an instruction comes again when the handler returns,
  // now under the previous disposition; a signal that was sent is sent
  // again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) raise(sig);
  errno = saved_errno;
}

extern "C" void RestoreAtExit() { EmergencyRestore(); }

void InstallEmergencyHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreAtExit);
  for (int i = 0; i < kFatalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = RestoreOnSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, &previous_actions[i]);
  }
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Take(int in_fd, int out_fd, std::string& error) {
  std::unique_ptr<TerminalSession> session(new TerminalSession(in_fd, out_fd));
  if (!session->Enter()) {
    error = "standard input is not a terminal: the console needs the sysop's terminal";
    return nullptr;
  }
  return session;
}

TerminalSession::TerminalSession(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), saved_(std::make_unique<termios>()) {
  InstallEmergencyHandlers();
}

TerminalSession::~TerminalSession() { Release(); }

bool TerminalSession::Enter() {
  if (tcgetattr(in_fd_, saved_.get()) != 0) return false;
  emergency.in_fd = in_fd_;
  emergency.out_fd = out_fd_;
  emergency.saved = *saved_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergency.armed = 1;
  termios raw = *saved_;
  cfmakeraw(&raw);
  // A read after poll() said so returns what has come, at least a byte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSADRAIN, &raw);
  taken_ = true;
  Write(kEnterSequence);
  return true;
}

void TerminalSession::Release() {
  if (!taken_) return;
  taken_ = false;
  emergency.armed = 0;
  Write(kLeaveSequence);
  tcsetattr(in_fd_, TCSADRAIN, saved_.get());
}

void TerminalSession::Retake() {
  if (!taken_) Enter();
}

void TerminalSession::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(out_fd_, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Somebody else made the terminal non-blocking: wait for room, but
      // not forever for a terminal that has stopped reading.
      pollfd p{out_fd_, POLLOUT, 0};
      if (poll(&p, 1, kWriteWaitMs) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
    }
    return;
  }
}

TerminalSize TerminalSession::Size() const {
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

}  // namespace tiva::console
