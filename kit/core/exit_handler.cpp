#include "kit/core/exit_handler.h"

#include "kit/bbsfiles/exit_info_file.h"
#include "kit/core/std_output.h"
#include "kit/term/link.h"
#include "kit/text/language.h"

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

// What the door device still holds goes out, and the caller's modem gets
// the time to send it, before the port is let go.
void CloseCallersLink(DoorState& state) {
  if (CarrierPresent(state)) {
    try {
      Write(state, "");
    } catch (const ProgramEnd& inner) {
      // The poll after the flush may find the call over (carrier gone, a
      // hang-up signal) and end the program again; it is already ending,
      // and the drop file must still be written back. A run-time error is
      // another matter and ends the handler.
      if (inner.has_fault_location) throw;
    }
    WaitOutputDrained(state);
  }
  if (!state.LocalMode) CloseLink(state);
}

// The steps that need a started door.
void FinishCall(DoorState& state) {
  CloseCallersLink(state);
  CloseLanguage(state);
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
