// run_program.h — the program's frame: environment detection, KitInit,
// the door's main block, and the exit handler on every way out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

struct ProgramOutcome {
  int code = 0;                      // the process exit code
  std::vector<std::string> notices;  // for the sysop, once the terminal is back
};

// Runs `door_main` on `platform` through every ending: a ProgramEnd (even
// one the door caught and swallowed: it stays pending, see program_end.h)
// ends with its code; any other exception out of the door's code is logged
// and noted as "the door failed: WHAT" and ends with kDoorFailedExitCode.
// Either way the exit handler runs once and writes the drop file back.
ProgramOutcome RunProgram(Platform& platform, const std::function<void(DoorState&)>& door_main);

}  // namespace tiva
