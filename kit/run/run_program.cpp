/*
 * Owns the state and local screen for one door run and turns its ending into an exit code and
 * notices.
 */
#include "kit/run/run_program.h"

#include "kit/core/host_notes.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/exit_handler.h"
#include "kit/run/kit_init.h"
#include "kit/term/local_console.h"

namespace tiva {

namespace {

std::string RunErrorNotice(const ProgramEnd& end) {
  return "run-time error " + std::to_string(end.code) + " at " + FaultLocationText(end.fault_location);
}

}  // namespace

ProgramOutcome RunProgram(Platform& platform, const std::function<void(DoorState&)>& door_main) {
  DoorState state(platform);
  LocalConsole local_screen(state);
  state.output.StdOut = &local_screen;

  ProgramEnd end;
  // Start-up and door share one try, so a ProgramEnd from either still reaches ExitHandler; a
  // plain return leaves `end` as it was built.
  try {
    DetectEnvironment(state);
    KitInit(state);
    door_main(state);
  } catch (const ProgramEnd& e) {
    end = e;
  }
  ProgramOutcome outcome;
  outcome.code = ExitHandler(state, end);
  platform.console->Present(*platform.screen);
  outcome.notices = std::move(state.HostNotices);
  // This looks at the run's own ending, so an error raised inside ExitHandler can change the exit
  // code without adding a notice here.
  if (end.has_fault_location && end.code != 0) {
    outcome.notices.push_back(RunErrorNotice(end));
    if (std::string cause = RunErrorCause(state, end); !cause.empty()) outcome.notices.push_back(std::move(cause));
  }
  return outcome;
}

}  // namespace tiva
