#include "platform/signals.h"

#include <signal.h>

#include <csignal>

namespace tiva {

namespace {

volatile std::sig_atomic_t hangup_signalled = 0;

extern "C" void NoteHangup(int) { hangup_signalled = 1; }

// Sent by the BBS, or by whoever ends the door, to end the call.
constexpr int kHangupSignals[] = {SIGHUP, SIGTERM};
// Also what the terminal's interrupt and quit keys send; a shell gives a
// background job these ignored, and then they must not end a call.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};

bool StartedIgnored(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction note {};
  note.sa_handler = NoteHangup;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: the poll that sleeps must return with EINTR so the kit
  // sees the hang-up at once instead of at the next tick.
  note.sa_flags = 0;
  for (int sig : kHangupSignals) sigaction(sig, &note, nullptr);
  for (int sig : kKeyboardSignals) {
    if (!StartedIgnored(sig)) sigaction(sig, &note, nullptr);
  }
}

bool HangupSignalled() { return hangup_signalled != 0; }

}  // namespace tiva
