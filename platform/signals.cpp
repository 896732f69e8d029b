#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace tiva {

namespace {

volatile std::sig_atomic_t hangup_signalled = 0;
volatile std::sig_atomic_t terminal_resized = 0;
// Ending signals that have come, and how many of them a sleep has already
// answered by returning (only PollUnlessNewHangup touches it).
volatile std::sig_atomic_t hangups_noted = 0;
std::sig_atomic_t hangups_answered = 0;

extern "C" void NoteHangup(int) {
  hangup_signalled = 1;
  // The handlers hold each other off (sa_mask), so the count is never torn.
  hangups_noted = hangups_noted + 1;
}
extern "C" void NoteResize(int) { terminal_resized = 1; }

// What the BBS, or whoever ends the door, sends to end the call. Each is
// taken over even when the door was started with it ignored (as a shell
// starts a background job): ending the call the normal way costs nothing,
// while a BBS whose signal went unheard kills the door and loses the
// caller's record.
constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

}  // namespace

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction note {};
  note.sa_handler = NoteHangup;
  sigemptyset(&note.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&note.sa_mask, sig);
  // No SA_RESTART: the poll that sleeps must return with EINTR so the kit
  // sees the hang-up at once instead of at the next tick.
  note.sa_flags = 0;
  for (int sig : kEndingSignals) sigaction(sig, &note, nullptr);
  note.sa_handler = NoteResize;
  sigaction(SIGWINCH, &note, nullptr);
}

bool HangupSignalled() { return hangup_signalled != 0; }

namespace {

// With the ending signals held back, a look at what they set and the sleep
// become one step: ppoll lets them in only while it sleeps, so one that
// comes between the look and the sleep still wakes it. `may_sleep` is the
// look; `after` runs while they are still held.
template <class MaySleep, class After>
int PollWithEndingsHeld(pollfd* fds, nfds_t count, std::int64_t timeout_us, MaySleep may_sleep, After after) {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndingSignals) sigaddset(&held, sig);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &held, &before);
  int result = -1;
  int error = EINTR;
  if (may_sleep()) {
    timespec limit{static_cast<time_t>(timeout_us / 1000000), static_cast<long>(timeout_us % 1000000) * 1000L};
    result = ppoll(fds, count, timeout_us < 0 ? nullptr : &limit, &before);
    error = errno;
  }
  after();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return result;
}

std::int64_t MillisecondsToMicroseconds(int timeout_ms) {
  return timeout_ms < 0 ? -1 : static_cast<std::int64_t>(timeout_ms) * 1000;
}

}  // namespace

int PollUnlessHangup(pollfd* fds, nfds_t count, int timeout_ms) {
  return PollWithEndingsHeld(
      fds, count, MillisecondsToMicroseconds(timeout_ms), [] { return !HangupSignalled(); }, [] {});
}

int PollUnlessNewHangup(pollfd* fds, nfds_t count, int timeout_ms) {
  return PollUnlessNewHangupMicroseconds(fds, count, MillisecondsToMicroseconds(timeout_ms));
}

int PollUnlessNewHangupMicroseconds(pollfd* fds, nfds_t count, std::int64_t timeout_us) {
  return PollWithEndingsHeld(
      fds, count, timeout_us, [] { return hangups_noted == hangups_answered; },
      // Still held back: one that comes from here on wakes the next sleep.
      [] { hangups_answered = hangups_noted; });
}

bool TakeTerminalResized() {
  if (terminal_resized == 0) return false;
  // A resize that comes between the test and the clearing is still seen:
  // the caller reads the terminal's size after this call.
  terminal_resized = 0;
  return true;
}

}  // namespace tiva
