// system_log.h — lines in the BBS's system log, the text file that every
// node appends its events to.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Appends one line for `text` (cut to 255 characters) to the system log,
// in the style Config.RA chooses, opening and closing the file around it.
// While others hold the log it waits for them, a few seconds at most,
// hang-up or not. Never fails: a line that cannot be written (a full
// disk, a missing directory) or that waited in vain goes to HostNotices
// instead, with its text and why.
void LogLine(DoorState& state, std::string_view text);

// The log file name LogLine uses: Config.RA's log file (or the program's
// own default log when the field could not hold it), with the first "*N"
// replaced by the node number. Empty when there is no log to write.
std::string LogFileName(const DoorState& state);

// The complete line LogLine writes for `text` now, ending in CR LF.
std::string LogLineText(DoorState& state, std::string_view text);

}  // namespace tiva
