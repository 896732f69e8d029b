// signals.h — the process-wide signal dispositions of the door.
#pragma once

#include <poll.h>

#include <cstdint>

namespace tiva {

// Ignores SIGPIPE (a vanished reader is an error result, not a death) and
// makes SIGHUP, SIGTERM, SIGINT and SIGQUIT only note that they came, so
// the call can end the normal way with the drop file written back. Their
// handlers interrupt a sleeping poll. All four are taken over even when the
// program was started with them ignored. SIGWINCH (the sysop's terminal
// changed its size) is noted too and interrupts the poll the same way, so
// the screen is redrawn at once; it is no hang-up. Safe to call more than
// once.
void InstallSignalHandlers();

// True once SIGHUP, SIGTERM, SIGINT or SIGQUIT has arrived.
bool HangupSignalled();

// poll() that cannot sleep through one of those four: when one has already
// come it returns -1 with EINTR at once, as it does when one comes during
// the wait (a negative timeout waits without a limit).
int PollUnlessHangup(pollfd* fds, nfds_t count, int timeout_ms);

// The sleep of a program that looks at HangupSignalled between sleeps: as
// PollUnlessHangup, but only a hang-up that came since the last such sleep
// began keeps it from sleeping, so the waits of an ending already under way
// (retries, a last drain) still sleep.
int PollUnlessNewHangup(pollfd* fds, nfds_t count, int timeout_ms);
// The same with the timeout in microseconds.
int PollUnlessNewHangupMicroseconds(pollfd* fds, nfds_t count, std::int64_t timeout_us);

// True when SIGWINCH has arrived since the last call.
bool TakeTerminalResized();

}  // namespace tiva
