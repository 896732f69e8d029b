// exit_handler.h — the one road out of the program: hands the caller back
// with the drop file written, whatever ended the run.
#pragma once

#include "kit/core/door_state.h"
#include "kit/core/program_end.h"

namespace tiva {

// Runs once for the ending `end` and returns the process exit code: the
// code of the ending, or 0 when writing the drop file back ended the
// program, or the number of a run-time error raised inside the handler.
int ExitHandler(DoorState& state, const ProgramEnd& end);

}  // namespace tiva
