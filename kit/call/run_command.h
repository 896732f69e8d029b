// run_command.h — running another program in the middle of a call, with
// the drop file handed over before and taken back after.
#pragma once

#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Expands the line's "*" codes and runs the program it names from StartDir
// (or hands it to RunProgramHook for *M), with the caller's time frozen,
// the status line off, EXITINFO.BBS written before and read back after and
// UserOn.BBS updated on both sides. A program that cannot be started is
// noted in the system log, not shown to the caller. A directory that
// cannot be changed to, before or after, is a run-time error.
void RunCommand(DoorState& state, std::string_view line);

// RunCommand on a cleared local screen with the status line off; the
// local screen, its cursor, colour and status page are put back after.
// The caller's screen is not touched.
void RunCommandOnOwnScreen(DoorState& state, std::string_view line);

}  // namespace tiva
