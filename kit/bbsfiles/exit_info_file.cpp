#include "kit/bbsfiles/exit_info_file.h"

#include <span>
#include <string>

#include "kit/bbsfiles/record_file.h"
#include "kit/bbsfiles/replace_file.h"
#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/util/date_time_text.h"
#include "kit/util/dos_error_text.h"

namespace tiva {

namespace {

// Read access, others may not write: the BBS may look but not change it
// while it is being read.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;
constexpr std::size_t kDoorTimeLength = 5;  // HH:MM

// A drop file larger than this is not the BBS's record.
constexpr std::size_t kExitInfoFileMaxBytes = 1024 * 1024;

std::string DropFileNote(DoorState& state, std::string_view doing, int error, int host_error = 0) {
  return "cannot " + std::string(doing) + " the drop file " + HostPathText(state, state.files.ExitInfoPath) + ": " +
         IoErrorText(error, host_error);
}

[[noreturn]] void CannotOpenForWriting(DoorState& state, const ReplaceOutcome& outcome) {
  NoteHostProblem(state, DropFileNote(state, "write", outcome.result.error, outcome.result.host_error));
  WriteHaltingLine(state, "Error while opening: " + state.files.ExitInfoPath + " (Write)");
  WriteHaltingLine(state, "Please check this out and run again.");
  Write(state, "\a\a\a");
  Halt(0);
}

// A BBS that could not write the drop file (a full disk, a crash) leaves
// it empty. Running with it would make up a caller of security 0 and write
// that back, locking the caller out; so the door ends before anything is
// touched, and the halt leaves the file as it is.
void RefuseEmptyFile(DoorState& state, Files& files, FileHandle file) {
  const IoValue<std::uint64_t> size = files.Size(file);
  if (!size.ok() || size.value != 0) return;
  (void)files.Close(file);
  NoteHostProblem(state, HostPathText(state, state.files.ExitInfoPath) +
                             " is empty (0 bytes), so there is no caller to run the door for; it is left as it is");
  WriteHaltingLine(state, "\xFE EXITINFO.BBS is empty, halting !");
  Halt(0);
}

}  // namespace

void ReadExitInfo(DoorState& state) {
  // Another BBS type reads its own drop files; only once this record has
  // gone out (around an external program) is it read back here.
  if (state.files.BbsKind != bbs_kind::kRemoteAccess && !state.files.ExitInfoWritten) return;

  Files& files = *state.platform.files;
  const IoValue<FileHandle> file = files.Open(state.files.ExitInfoPath, kReadMode);
  if (!file.ok()) {
    NoteHostProblem(state, DropFileNote(state, "read", file.error));
    WriteHaltingLine(state, "\xFE Error opening EXITINFO.BBS! (READ)");
    Halt(0);
  }
  if (!state.files.ExitInfoRead) RefuseEmptyFile(state, files, file.value);
  ReadRecordAndClose(files, file.value, state.files.ExitInfo.Bytes(), state.files.ExitInfoPath);

  if (state.files.ExitInfo.MinutesLeft() == 0) state.files.ExitInfo.SetMinutesLeft(1);
  state.output.AnsiOn = (state.files.ExitInfo.UserAttr() & user_attr::kAnsi) != 0;
  state.output.AvatarOn = (state.files.ExitInfo.UserAttr2() & user_attr::kAvatar) != 0;
  state.files.ExitInfoRead = true;
}

void WriteExitInfo(DoorState& state) {
  // A record never read holds nothing of the caller's: writing it would
  // wipe the BBS's drop file.
  if (!state.files.ExitInfoRead) Halt(0);

  Text<> now = TimeText(*state.platform.clock, false, false);
  now.Truncate(kDoorTimeLength);
  state.files.ExitInfo.SetDoorTime(now);

  const std::span<const std::uint8_t> image = state.files.ExitInfo.Bytes();
  const std::string record(reinterpret_cast<const char*>(image.data()), image.size());
  // The record goes over the file's first bytes; a longer file keeps the
  // rest as the BBS wrote it.
  const ReplaceOutcome outcome = ReplaceFileWhole(
      *state.platform.files, state.files.ExitInfoPath, kExitInfoFileMaxBytes, [&](std::string_view old) {
        return old.size() > record.size() ? record + std::string(old.substr(record.size())) : record;
      });
  if (outcome.failed == ReplaceStep::kOpen) CannotOpenForWriting(state, outcome);
  if (!outcome.replaced) {
    const std::string note = HostPathText(state, state.files.ExitInfoPath) +
                             " was not written back: " + ReplaceFailureText(outcome) +
                             "; the BBS keeps the caller's record as it was";
    NoteHostProblem(state, note);
    WriteLine(state, note);
    RunError(outcome.result.error != 0 ? outcome.result.error : dos_error::kDiskWriteError);
  }
  if (!outcome.ok()) {
    NoteHostProblem(state, HostPathText(state, state.files.ExitInfoPath) +
                               " was written back, but may not be on the disk yet: " + ReplaceFailureText(outcome));
  }
  state.files.ExitInfoWritten = true;
}

}  // namespace tiva
