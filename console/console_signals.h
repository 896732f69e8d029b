// console_signals.h — the signals the console acts on: noted by handlers,
// taken by the one loop that waits.
#pragma once

#include <signal.h>

namespace tiva::console {

// What arrived since the last TakeSignals.
struct SignalsSeen {
  int stop = 0;            // SIGTERM, SIGINT, SIGHUP or SIGQUIT: the console ends
  bool resized = false;    // SIGWINCH
  bool suspend = false;    // SIGTSTP: give the terminal back, then stop
  bool continued = false;  // SIGCONT: the terminal may have been changed meanwhile
};

// Installs the handlers and ignores SIGPIPE. The signals stay blocked, so
// that they only arrive while the loop waits: ppoll() with `wait_mask`
// (which InstallConsoleSignals fills in) lets them in, and nothing slips in
// between a look at the flags and the wait.
void InstallConsoleSignals(sigset_t& wait_mask);

// The signals noted so far, which are then forgotten.
SignalsSeen TakeSignals();

// Ends the program by `signal` with its default action, as if it had never
// been caught (after the terminal has been given back).
[[noreturn]] void EndBySignal(int signal);

}  // namespace tiva::console
