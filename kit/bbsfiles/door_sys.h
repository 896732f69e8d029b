// door_sys.h — DOOR.SYS, the drop file of 52 lines (31 in its first form)
// that many BBSes write: the caller, the COM port (COM0: is local), and
// the time left, which the door writes back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/bbsfiles/drop_file_caller.h"
#include "kit/core/door_state.h"

namespace tiva {

inline constexpr std::string_view kDoorSysName = "DOOR.SYS";

struct DoorSysParse {
  DropFileCaller caller;
  std::string problem;  // empty when the file is usable
};

// The file's text (CR LF or LF line ends). Only the fields the kit uses
// can make it unusable: fewer than 31 lines, a port line that is not
// COMn[:], a speed, node, security or minutes line that is not a number,
// or no caller's name. The password line is never looked at.
DoorSysParse ParseDoorSys(std::string_view content);

// `content` with its seconds-remaining and minutes-remaining lines (18
// and 19) holding `minutes_left`; every other byte as it was. Nothing
// when the file has fewer than 19 lines.
std::string DoorSysWithTimeLeft(std::string_view content, std::uint16_t minutes_left);

// The BbsTypes detector: true when the file at `path` exists, after
// filling the state from it; an unusable file ends the program with a
// message.
bool DetectDoorSys(DoorState& state, const std::string& path);

// The write-back: the file at `path` replaced whole (ReplaceFileWhole) by
// itself with its time lines updated. A file that is gone or cannot be
// written is said so with the cause, stays as it was, and nothing else
// happens.
void WriteBackDoorSys(DoorState& state, const std::string& path);

// The time left read back from the file at `path` after a program the
// sysop ran (which may have changed it); a file that is gone or unusable
// is said so, and the door keeps the time it had.
void ReadBackDoorSys(DoorState& state, const std::string& path);

}  // namespace tiva
