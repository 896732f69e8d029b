/*
 * Runs an outside program in the middle of a call and puts the door back as it was. RunCommand
 * notes what it will disturb, starts the program through StartProgram, then undoes its steps. A
 * program that fails to start is only logged, so the restoring steps run in that case as well.
 * RunCommandOnOwnScreen wraps the same path in a saved local screen.
 */
#include "kit/call/run_command.h"

#include <string>
#include <utility>

#include "kit/bbsfiles/exit_info_file.h"
#include "kit/bbsfiles/user_on.h"
#include "kit/call/command_line.h"
#include "kit/call/status_line.h"
#include "kit/core/program_end.h"
#include "kit/node/system_log.h"
#include "kit/term/screen_save.h"

namespace tiva {

namespace {

void ChangeDirectoryOrFail(DoorState& state, std::string_view path) {
  if (const IoResult changed = state.platform.files->ChangeDirectory(path); !changed.ok()) RunError(changed.error);
}

void LogNotStarted(DoorState& state, std::string_view program, int error, std::string_view reason) {
  LogLine(state, "Unable to run " + std::string(program) + ": " + std::string(reason) + " (error " +
                     std::to_string(error) + ")");
}

// The hook gets the parameters as one string, the platform gets them split into arguments.
void StartProgram(DoorState& state, const CommandLine& command) {
  if (command.Flags.UseRunProgramHook && state.call.RunProgramHook) {
    state.call.RunProgramHook(command.Program, command.Parameters);
    return;
  }
  const IoValue<std::string> host = HostProgram(*state.platform.files, command.Program);
  if (!host.ok()) {
    LogNotStarted(state, command.Program, host.error, "no such path");
    return;
  }
  ExecRequest request;
  request.program = host.value;
  request.arguments = command.Arguments;
  const ExecResult result = state.platform.exec->Run(request);
  if (!result.Started()) LogNotStarted(state, command.Program, result.error, result.error_text);
}

// The time in the program counts neither as call time nor as inactivity.
void SkipTimeOfTheRun(DoorState& state) {
  state.call.Monitor.LastTick = static_cast<std::int32_t>(state.platform.clock->Ticks());
  state.call.Monitor.IdleTicks = 0;
  state.call.Monitor.IdleMark = 0;
}

}  // namespace

void RunCommand(DoorState& state, std::string_view line) {
  const CommandLine command = BuildCommandLine(state, line);
  // Kept rather than assumed false, so that a call already frozen stays frozen afterwards.
  const bool was_frozen = state.call.TimeFrozen;
  state.call.TimeFrozen = true;
  // Written before the status line goes off, because ShowStatusPage stores 10 in StatusPage. With
  // page 3 showing, the file keeps 3 and RedrawStatusPage can bring it back.
  WriteExitInfo(state);
  ShowStatusPage(state, kStatusLineOff);

  const IoValue<std::string> before = state.platform.files->CurrentDirectory();
  if (!before.ok()) RunError(before.error);
  ChangeDirectoryOrFail(state, state.files.StartDir);
  UpdateUserOn(state);

  StartProgram(state, command);

  SkipTimeOfTheRun(state);
  ChangeDirectoryOrFail(state, before.value);
  ReadExitInfo(state);
  // Must follow ReadExitInfo, which can bring the flag back from the file, and precede the redraw,
  // which draws the chat label from it.
  if (command.Flags.ClearWantsChat) state.files.ExitInfo.SetWantsChat(0);
  RedrawStatusPage(state);
  state.call.TimeFrozen = was_frozen;
  UpdateUserOn(state);
}

void RunCommandOnOwnScreen(DoorState& state, std::string_view line) {
  // Taken first, while the status rows are still on the screen.
  ScreenBlock screen = SaveScreen(state, 1, 1, kScreenColumns, kScreenRows);
  ShowStatusPage(state, kStatusLineOff);
  ClearLocalScreen(state);
  RunCommand(state, line);
  // A whole-screen restore brings the saved status page back as well.
  RestoreScreen(state, std::move(screen));
}

}  // namespace tiva
