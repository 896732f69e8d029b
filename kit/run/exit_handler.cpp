#include "kit/run/exit_handler.h"

#include <exception>
#include <string>

#include "kit/bbsfiles/exit_info_file.h"
#include "kit/bbsfiles/node_lock.h"
#include "kit/bbsfiles/user_does.h"
#include "kit/call/status_line.h"
#include "kit/core/host_notes.h"
#include "kit/core/std_output.h"
#include "kit/node/system_log.h"
#include "kit/term/link.h"
#include "kit/text/language.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Runs the handler's steps so that an ending raised inside one of them
// cannot skip the rest: a halt is only noted, a run-time error becomes the
// exit code, and the next step runs.
class Steps {
 public:
  Steps(DoorState& state, int code) : state_(state), code_(code) {}

  // False when the step ended with a halt.
  template <class Step>
  bool Run(Step&& step) {
    try {
      step();
      return true;
    } catch (const ProgramEnd& inner) {
      if (inner.has_fault_location) {
        code_ = inner.code;
        return true;
      }
      return false;
    } catch (const std::exception& failure) {
      // A door's hook (its own write-back, say) that fails must not keep
      // the steps after it from handing the caller back.
      NoteHostProblem(state_, "the door failed while ending: " + std::string(failure.what()));
      return true;
    }
  }
  int code() const { return code_; }
  void set_code(int code) { code_ = code; }

 private:
  DoorState& state_;
  int code_;
};

// The page that was showing goes back in the drop file, not the "off" page.
void SwitchStatusLineOff(DoorState& state) {
  const std::uint8_t page = state.files.ExitInfo.StatusPage();
  ShowStatusPage(state, 10);
  state.files.ExitInfo.SetStatusPage(page);
}

void LogRunError(DoorState& state, const ProgramEnd& end) {
  LogLine(state, "Runtime error " + NumberToText(end.code).str() + " at " + FaultLocationText(end.fault_location) +
                     " within door, back to the BBS.");
  if (const std::string cause = RunErrorCause(state, end); !cause.empty()) LogLine(state, cause);
}

// What the door device still holds goes out, and the caller's modem gets
// the time to send it (bounded by the link's own deadline).
void FlushToCaller(DoorState& state) {
  if (!CarrierPresent(state)) return;
  Write(state, "");
  WaitOutputDrained(state);
}

void WriteBack(DoorState& state) {
  if (state.files.BbsTypeSelection > 0 && state.files.BbsTypeSelection < state.files.BbsTypes.size()) {
    if (const auto& write_back = state.files.BbsTypes[state.files.BbsTypeSelection].write_back) write_back();
    return;
  }
  WriteExitInfo(state);
}

void RestoreStreams(DoorState& state) {
  // Only streams that were saved can be put back; a halt before the door
  // device was installed leaves standard output as it is.
  if (!state.output.StreamsSaved) return;
  state.output.StdOut = state.output.SavedOutput;
  state.output.StreamsSaved = false;
}

void ReturnToStartDir(DoorState& state) {
  const IoResult changed = state.platform.files->ChangeDirectory(state.files.StartDir);
  if (!changed.ok()) RunError(changed.error);
}

}  // namespace

int ExitHandler(DoorState& state, const ProgramEnd& end) {
  state.Exiting = true;
  Steps steps(state, end.code);
  // A door that found its node in use by another has touched nothing of
  // the node's, and must not: the drop file and the node files are the
  // other door's.
  if (state.DoorStarted && !state.files.NodeInUse) {
    steps.Run([&] { SwitchStatusLineOff(state); });
    if (end.code > 0 && end.has_fault_location) steps.Run([&] { LogRunError(state, end); });
    steps.Run([&] { FlushToCaller(state); });
    if (!state.LocalMode) steps.Run([&] { CloseLink(state); });
    steps.Run([&] { CloseLanguage(state); });
    // WriteExitInfo halts when the record was never read or cannot be
    // written: the program then ends with 0 and the later steps are left,
    // but standard output is still given back.
    const bool written = steps.Run([&] { WriteBack(state); });
    RestoreStreams(state);
    if (!written) {
      steps.set_code(0);
      ReleaseNodeLock(state);
      return steps.code();
    }
    steps.Run([&] { DeleteUserDoes(state); });
  }
  // Nothing keeps sounding on the host after the last bell, so there is no
  // speaker to switch off.
  steps.Run([&] { ReturnToStartDir(state); });
  // Last, so that the next door on the node finds the drop file written.
  ReleaseNodeLock(state);
  return steps.code();
}

}  // namespace tiva
