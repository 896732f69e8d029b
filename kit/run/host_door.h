// host_door.h — a door's whole `main` on the real host: the host services
// built from the host settings (TIVA_CONSOLE, TIVA_VIDEO, TIVA_LOCAL_KEYS,
// TIVA_SCROLL_LOCK, TIVA_COMn), the door run through every ending, and what
// the sysop should read printed once the terminal is given back.
#pragma once

#include <functional>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/run/door_check.h"

namespace tiva {

// Takes the command line a BBS starts the door with (`argc` and `argv` as
// main has them: -D/--dropfile, -N/--node, --link; other words are
// ignored and named for the sysop; a malformed kit option prints a usage
// line, with `other_usage` after the kit's arguments, and returns 1 before
// any file is touched), builds the host platform and runs
// `door_main` on it through RunProgram (KitInit first, the arguments taken
// in, the exit handler on every way out, the drop file written back). The sysop's terminal is restored before anything
// is printed; the host's start notices and the run's notices go to the error stream, each line prefixed with
// "`program_name`: ". Returns the process exit code: the run's, or 1 when the host platform could not be built (why, on
// the error stream, with no BBS file touched). Every exception is caught: an ending the door swallowed still ends
// the run with its code, and an exception of the door's own is "the door failed: WHAT" on the error stream and in
// the log, the drop file written back and the user-does file removed, with kDoorFailedExitCode (217); see
// program_end.h for the error model.
//
// `--check` among the words runs no door: the set-up is checked as a start
// with the other words would read it (door_check.h; `check_files` names
// the door's own files), one line per item on standard output, nothing
// written anywhere; 0 when a caller could be served, 1 when not.
int RunDoorOnHost(std::string_view program_name, int argc, const char* const* argv,
                  const std::function<void(DoorState&)>& door_main, std::string_view other_usage = {},
                  const DoorCheckFiles& check_files = {});

}  // namespace tiva
