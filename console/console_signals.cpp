/*
 * Turns signals into flags that one loop reads. InstallConsoleSignals comes first: it catches the
 * signals, blocks them and hands back the mask for the wait. NoteSignal then does no more than
 * store flags, which TakeSignals copies out, and EndBySignal ends the program by a given signal.
 */
#include "console/console_signals.h"

#include <unistd.h>

#include <csignal>

namespace tiva::console {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspend = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void NoteSignal(int sig) {
  switch (sig) {
    case SIGWINCH:
      resized = 1;
      break;
    case SIGTSTP:
      suspend = 1;
      break;
    case SIGCONT:
      continued = 1;
      break;
    default:
      stop_signal = sig;
  }
}

void Catch(int sig, sigset_t& blocked) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigaddset(&blocked, sig);
}

}  // namespace

void InstallConsoleSignals(sigset_t& wait_mask) {
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : kStopSignals) Catch(sig, blocked);
  for (const int sig : kOtherSignals) Catch(sig, blocked);
  sigprocmask(SIG_BLOCK, &blocked, &wait_mask);
  // The previous mask may already block some of these, inherited from the parent process; taking
  // them out makes sure the wait lets them in.
  for (const int sig : kStopSignals) sigdelset(&wait_mask, sig);
  for (const int sig : kOtherSignals) sigdelset(&wait_mask, sig);
}

SignalsSeen TakeSignals() {
  SignalsSeen seen;
  // Not reset below, unlike the three flags: once a stop signal has come, later calls report it
  // too.
  seen.stop = stop_signal;
  seen.resized = resized != 0;
  seen.suspend = suspend != 0;
  seen.continued = continued != 0;
  resized = 0;
  suspend = 0;
  continued = 0;
  return seen;
}

void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // The default action is back by now, so a copy still pending ends the program here; otherwise
  // raise() does.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal that does not end the program by default
}

}  // namespace tiva::console
