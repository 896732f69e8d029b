// signals.h — the process-wide signal dispositions of the door.
#pragma once

namespace tiva {

// Ignores SIGPIPE (a vanished reader is an error result, not a death) and
// makes SIGHUP, SIGTERM, SIGINT and SIGQUIT only note that they came, so
// the call can end the normal way with the drop file written back. Their
// handlers interrupt a sleeping poll. All four are taken over even when the
// program was started with them ignored. Safe to call more than once.
void InstallSignalHandlers();

// True once SIGHUP, SIGTERM, SIGINT or SIGQUIT has arrived.
bool HangupSignalled();

}  // namespace tiva
