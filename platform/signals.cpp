#include "platform/signals.h"

#include <signal.h>

#include <csignal>

namespace tiva {

namespace {

volatile std::sig_atomic_t hangup_signalled = 0;

extern "C" void NoteHangup(int) { hangup_signalled = 1; }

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
  sigaction(SIGHUP, &note, nullptr);
  sigaction(SIGTERM, &note, nullptr);
}

bool HangupSignalled() { return hangup_signalled != 0; }

}  // namespace tiva
