#include "kit/run/run_program.h"

#include <exception>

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

// An exception of the door's own reached the program's frame: the sysop
// is told what it said, and the run ends the documented way, with the
// caller handed back as after any other ending.
ProgramEnd DoorFailed(DoorState& state, std::string_view what) {
  NoteHostProblem(state, "the door failed: " + std::string(what));
  return ProgramEnd{kDoorFailedExitCode, false, 0, {}};
}

// Runs the program's steps and returns how they ended. An ending the door
// swallowed (and then returned, or failed) is still the ending.
ProgramEnd RunSteps(DoorState& state, const std::function<void(DoorState&)>& door_main) {
  PendingEndScope scope;
  ProgramEnd end;
  try {
    DetectEnvironment(state);
    KitInit(state);
    door_main(state);
  } catch (const ProgramEnd& e) {
    end = e;
  } catch (const std::exception& e) {
    end = scope.pending() ? *scope.pending() : DoorFailed(state, e.what());
  } catch (...) {
    end = scope.pending() ? *scope.pending() : DoorFailed(state, "an exception that is not a std::exception");
  }
  if (scope.pending()) end = *scope.pending();
  scope.Take();
  return end;
}

}  // namespace

ProgramOutcome RunProgram(Platform& platform, const std::function<void(DoorState&)>& door_main) {
  DoorState state(platform);
  LocalConsole local_screen(state);
  state.output.StdOut = &local_screen;

  const ProgramEnd end = RunSteps(state, door_main);
  ProgramOutcome outcome;
  outcome.code = ExitHandler(state, end);
  platform.console->Present(*platform.screen);
  outcome.notices = std::move(state.HostNotices);
  if (end.has_fault_location && end.code != 0) {
    outcome.notices.push_back(RunErrorNotice(end));
    if (std::string cause = RunErrorCause(state, end); !cause.empty()) outcome.notices.push_back(std::move(cause));
  }
  return outcome;
}

}  // namespace tiva
