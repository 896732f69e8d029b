#include "kit/node/system_log.h"

#include <array>
#include <cstdint>
#include <span>

#include "kit/core/multitasker.h"
#include "kit/node/dates.h"
#include "kit/util/date_time_text.h"
#include "kit/util/text_utils.h"
#include "platform/files.h"

namespace tiva {

namespace {

// Write access (a line is only ever appended), others may not write: one
// node at a time appends its line.
constexpr std::uint8_t kLogOpenMode = open_mode::kWrite | open_mode::kDenyWrite;

// Another node holds the log only for the moment of writing one line, so
// a refused open is tried again a few times, waiting longer each time; all
// the waits together stay under a second.
constexpr std::array<int, 4> kRetryWaitsMs = {30, 60, 120, 240};

// Two nodes that were refused together (each open saw the other's) would
// meet again if they waited alike, so each wait is stretched by up to its
// own length again, differently per node and per moment.
int StaggeredWait(DoorState& state, int base_ms, std::size_t attempt) {
  const int hundredths = state.platform.clock->Now().hundredths;
  const int spread = (state.NodeNumber * 37 + hundredths * 7 + static_cast<int>(attempt) * 11) % base_ms;
  return base_ms + spread;
}

// The full line carries the date (DD-Mmm) and the node; the short one not.
constexpr std::uint8_t kFullLogStyle = 0;
constexpr std::size_t kLogDateLength = 6;

bool IsSharingConflict(int error) {
  return error == dos_error::kAccessDenied || error == dos_error::kSharingViolation ||
         error == dos_error::kLockViolation;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes the whole line in one piece at the handle's position and closes
// the file. A failure loses the line; there is nothing left to undo.
void WriteAndClose(Files& files, FileHandle file, std::string_view line) {
  (void)files.Write(file, Bytes(line));
  (void)files.Close(file);
}

enum class Attempt { kDone, kRetry };

Attempt TryAppend(Files& files, const std::string& name, std::string_view line) {
  const IoValue<FileHandle> opened = files.Open(name, kLogOpenMode);
  if (opened.ok()) {
    if (files.SeekEnd(opened.value).ok()) {
      WriteAndClose(files, opened.value, line);
    } else {
      (void)files.Close(opened.value);
    }
    return Attempt::kDone;
  }
  if (opened.error == dos_error::kFileNotFound) {
    // Only a log that does not exist is created, and exclusively: when two
    // nodes start it at once, the one that comes second appends instead of
    // emptying what the first has written.
    const IoValue<FileHandle> created = files.CreateNew(name, kLogOpenMode);
    if (created.ok()) {
      WriteAndClose(files, created.value, line);
      return Attempt::kDone;
    }
    return IsSharingConflict(created.error) ? Attempt::kRetry : Attempt::kDone;
  }
  // A missing directory or a bad name will not mend itself in a second.
  return IsSharingConflict(opened.error) ? Attempt::kRetry : Attempt::kDone;
}

}  // namespace

std::string LogFileName(const DoorState& state) {
  std::string name(state.files.ConfigRa.LogFile().view());
  // Until a Config.RA is read, an empty field means the program's own
  // default log was too long for it.
  if (name.empty() && !state.files.ConfigRead) name = state.files.DefaultLogFile;
  // Names are matched without regard to case, so "*n" is the node's mark
  // as much as "*N" is.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '*' && UpCaseChar(name[i + 1]) == 'N') {
      name.replace(i, 2, NumberToText(state.NodeNumber).view());
      break;
    }
  }
  return name;
}

std::string LogLineText(DoorState& state, std::string_view text) {
  Clock& clock = *state.platform.clock;
  const bool full = state.files.ConfigRa.LogStyle() == kFullLogStyle;
  std::string line = "> ";
  if (full) {
    const Text<> date = FormatDate(state, DateText(clock).view(), date_format::kDayMonthName);
    line += date.view().substr(0, kLogDateLength);
    line += ' ';
  }
  line += TimeText(clock, true, false).view();
  line += ' ';
  if (full) {
    line += "RA";
    line += PadLeft(NumberToText(state.NodeNumber).view(), 2, '0').view();
  }
  line += ' ';
  line += Text<>(text).view();
  line += "\r\n";
  return line;
}

void LogLine(DoorState& state, std::string_view text) {
  const std::string name = LogFileName(state);
  if (name.empty() || state.platform.files == nullptr) return;
  Files& files = *state.platform.files;
  const std::string line = LogLineText(state, text);

  if (TryAppend(files, name, line) == Attempt::kDone) return;
  if (state.platform.waiter == nullptr) return;
  for (std::size_t attempt = 0; attempt < kRetryWaitsMs.size(); ++attempt) {
    Sleep(state, WakeOn::kClockOnly, StaggeredWait(state, kRetryWaitsMs[attempt], attempt));
    if (TryAppend(files, name, line) == Attempt::kDone) return;
  }
}

}  // namespace tiva
