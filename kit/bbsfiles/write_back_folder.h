// write_back_folder.h — the start-time test that the drop file's folder
// can take the drop file written back (a new file put in the old one's
// place), so that a read-only or full node folder is told at once, not
// found out when the caller's record is to go back.
#pragma once

#include <string>

#include "kit/core/door_state.h"

namespace tiva {

// True when the drop file of the kind the door runs under is written back
// at the end (EXITINFO.BBS, DOOR.SYS; not DOOR32.SYS or DORINFOn.DEF).
[[nodiscard]] bool DropFileWrittenBack(const DoorState& state);

// Empty when the node folder (state.files.CurrentDir) can take a new file
// or nothing is written back; otherwise "the drop file cannot be written
// back: CAUSE (FOLDER cannot take a new file)".
[[nodiscard]] std::string WriteBackFolderProblem(DoorState& state);

// Tells the sysop WriteBackFolderProblem's answer, if any, on the error
// stream and in the system log; the call goes on.
void CheckWriteBackFolder(DoorState& state);

}  // namespace tiva
