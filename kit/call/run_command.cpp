#include "kit/call/run_command.h"

#include <string>
#include <utility>

#include "kit/bbsfiles/exit_info_file.h"
#include "kit/bbsfiles/user_on.h"
#include "kit/call/command_line.h"
#include "kit/call/status_line.h"
#include "kit/core/program_end.h"
#include "kit/node/system_log.h"
#include "kit/term/link.h"
#include "kit/term/screen_save.h"
#include "platform/screen.h"

namespace tiva {

namespace {

void ChangeDirectoryOrFail(DoorState& state, std::string_view path) {
  if (const IoResult changed = state.platform.files->ChangeDirectory(path); !changed.ok()) RunError(changed.error);
}

// Logged, and kept for the sysop's status line once the door's own page
// is back.
std::string NotStarted(DoorState& state, std::string_view program, int error, std::string_view reason) {
  std::string text =
      "Unable to run " + std::string(program) + ": " + std::string(reason) + " (error " + std::to_string(error) + ")";
  LogLine(state, text);
  return text;
}

// An exit code is the program's own business; only an end by a signal
// (a crash, or the hang-up that ended it) is worth a line.
std::string LogEnding(DoorState& state, std::string_view program, const ExecResult& result) {
  if (!result.Started()) return NotStarted(state, program, result.error, result.error_text);
  if (result.ending == ExecEnding::kSignalled)
    LogLine(state, std::string(program) + " ended by signal " + std::to_string(result.signal));
  return {};
}

// The program gets the sysop's terminal on all three standard streams (the
// null device when there is none) and the caller's time ends its run when
// the host asks for the call to end.
ExecResult RunOnTheSysopsTerminal(DoorState& state, ExecRequest& request) {
  Console& console = *state.platform.console;
  const int terminal = console.HandOver(*state.platform.screen);
  request.standard_input = terminal;
  request.standard_output = terminal;
  request.standard_error = terminal;
  request.stop_requested = state.platform.hangup_requested;
  // The program may show itself on the same screen file (another door
  // does): it starts from the door's screen and leaves what it wrote.
  state.platform.screen->Publish();
  ExecResult result = state.platform.exec->Run(request);
  state.platform.screen->Reload();
  console.TakeBack();
  return result;
}

// What the sysop is to see when the program could not be started; empty
// when it ran.
std::string StartProgram(DoorState& state, const CommandLine& command) {
  if (command.Flags.UseRunProgramHook && state.call.RunProgramHook) {
    state.call.RunProgramHook(command.Program, command.Parameters);
    return {};
  }
  const IoValue<std::string> host = HostProgram(*state.platform.files, command.Program);
  if (!host.ok()) return NotStarted(state, command.Program, host.error, "no such path");
  ExecRequest request;
  request.program = host.value;
  request.arguments = command.Arguments;
  // With *H the door keeps the link, so the program has no part in it.
  if (!command.Flags.KeepLink) request.kept_descriptors = HandedOverDescriptors(state);
  return LogEnding(state, command.Program, RunOnTheSysopsTerminal(state, request));
}

const BbsType* RegisteredType(const DoorState& state) {
  const FilesState& files = state.files;
  if (files.BbsKind != bbs_kind::kRegistered || files.BbsTypeSelection == 0 ||
      files.BbsTypeSelection >= files.BbsTypes.size())
    return nullptr;
  return &files.BbsTypes[files.BbsTypeSelection];
}

// The program sees the drop file of the kind the door runs under as it
// stands now (EXITINFO.BBS, DOOR.SYS's time lines; DOOR32.SYS and DORINFO
// have nothing to write).
void WriteDropFileForProgram(DoorState& state) {
  if (state.files.BbsKind == bbs_kind::kRemoteAccess) {
    WriteExitInfo(state);
  } else if (const BbsType* type = RegisteredType(state); type != nullptr && type->write_back) {
    type->write_back();
  }
}

void ReadDropFileAfterProgram(DoorState& state) {
  if (state.files.BbsKind == bbs_kind::kRemoteAccess) {
    ReadExitInfo(state);
  } else if (const BbsType* type = RegisteredType(state); type != nullptr && type->read_back) {
    type->read_back();
  }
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
  const bool was_frozen = state.call.TimeFrozen;
  state.call.TimeFrozen = true;
  WriteDropFileForProgram(state);
  ShowStatusPage(state, kStatusLineOff);

  const IoValue<std::string> before = state.platform.files->CurrentDirectory();
  if (!before.ok()) RunError(before.error);
  ChangeDirectoryOrFail(state, state.files.StartDir);
  UpdateUserOn(state);
  // The program may open the port itself, or take over the connection.
  if (!command.Flags.KeepLink) CloseLink(state);

  const std::string not_started = StartProgram(state, command);

  StartLink(state);
  SkipTimeOfTheRun(state);
  ChangeDirectoryOrFail(state, before.value);
  ReadDropFileAfterProgram(state);
  if (command.Flags.ClearWantsChat) state.files.ExitInfo.SetWantsChat(0);
  RedrawStatusPage(state);
  if (!not_started.empty()) ShowStatusNotice(state, not_started);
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
