// door_check.h — the sysop's pre-flight check (`DOOR --check` with the
// words the BBS will pass): the set-up read as a start would read it,
// without a caller and without writing anything (no log line, node file,
// drop-file write-back or lock), one line per item.
#pragma once

#include <string>
#include <vector>

#include "kit/core/door_state.h"
#include "kit/run/door_arguments.h"

namespace tiva {

// What a door needs of its own files, for the check: files it cannot run
// without (a control file), and display files it shows when they are there
// (names without an extension).
struct DoorCheckFiles {
  std::vector<std::string> needed;
  std::vector<std::string> displays;
};

struct CheckLine {
  std::string item;  // "drop file", "caller link", ...
  bool ok = true;
  // A problem that keeps a caller from being served (the others are told
  // and the call would go on).
  bool fatal = false;
  std::string text;  // what was found, or the problem and its cause
};

// Checks the set-up for a start with `arguments` on `state`'s platform
// (its files and environment only; nothing else is used). The door's
// places must be set (SetDoorPlaces) and StartDir be the current
// directory.
[[nodiscard]] std::vector<CheckLine> CheckDoorSetUp(DoorState& state, const DoorArguments& arguments,
                                                    const DoorCheckFiles& door_files);

// "drop file: OK: ..." or "drop file: PROBLEM: ...".
[[nodiscard]] std::string CheckLineText(const CheckLine& line);

// True when no line is a fatal problem: a caller could be served.
[[nodiscard]] bool CallerCouldBeServed(const std::vector<CheckLine>& lines);

}  // namespace tiva
