#include "kit/core/exit_handler.h"

#include "kit/bbsfiles/exit_info_file.h"

namespace tiva {

namespace {

void WriteBack(DoorState& state) {
  if (state.BbsTypeSelection > 0 && state.BbsTypeSelection < state.BbsTypes.size()) {
    if (const auto& write_back = state.BbsTypes[state.BbsTypeSelection].write_back) write_back();
    return;
  }
  WriteExitInfo(state);
}

void RestoreStreams(DoorState& state) {
  // Only streams that were saved can be put back; a halt before the door
  // device was installed leaves standard output as it is.
  if (!state.StreamsSaved) return;
  state.StdOut = state.SavedOutput;
  state.StreamsSaved = false;
}

// The steps that need a started door.
void FinishCall(DoorState& state) {
  WriteBack(state);
  RestoreStreams(state);
}

void ReturnToStartDir(DoorState& state) {
  const IoResult changed = state.platform.files->ChangeDirectory(state.StartDir);
  if (!changed.ok()) RunError(changed.error);
}

}  // namespace

int ExitHandler(DoorState& state, const ProgramEnd& end) {
  int code = end.code;
  try {
    if (state.DoorStarted) FinishCall(state);
    ReturnToStartDir(state);
  } catch (const ProgramEnd& inner) {
    // WriteExitInfo ends the program itself when it cannot write; a
    // run-time error here ends it with that error's number.
    return inner.code;
  }
  return code;
}

}  // namespace tiva
