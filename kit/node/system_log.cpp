#include "kit/node/system_log.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "kit/core/multitasker.h"
#include "kit/node/dates.h"
#include "kit/util/date_time_text.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/printable_text.h"
#include "kit/util/text_utils.h"
#include "platform/files.h"

namespace tiva {

namespace {

// Write access (a line is only ever appended), others may not write: one
// node at a time appends its line.
constexpr std::uint8_t kLogOpenMode = open_mode::kWrite | open_mode::kDenyWrite;

// Another node holds the log only for the moment of writing one line, so
// a refused open is tried again after a short wait, for a few seconds at
// most; then the line is given up.
constexpr int kLogWaitLimitMs = 3000;
// Each wait is drawn from a window that doubles after every refusal, up
// to a limit: a crowd of doors thins out fast, and none waits long once
// the log is free.
constexpr int kFirstRetryWindowMs = 8;
constexpr int kWidestRetryWindowMs = 128;

// Doors refused together must not try again together, or they refuse each
// other once more. Node numbers do not set them apart (every node of a
// BBS may run as node 1), so each process draws its waits from a sequence
// of its own, started from its process id and the moment.
class RetryJitter {
 public:
  RetryJitter(int process_id, std::int64_t now_ms)
      : state_(static_cast<std::uint64_t>(process_id) << 32 ^ static_cast<std::uint64_t>(now_ms)) {}

  // A whole number of milliseconds from 1 to `window`.
  int WaitWithin(int window) { return 1 + static_cast<int>(Next() % static_cast<std::uint64_t>(window)); }

 private:
  // SplitMix64: every step mixes all bits, so seeds that differ in one
  // bit give unrelated sequences.
  std::uint64_t Next() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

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

// Writes the whole line in one piece at the end of the file and closes
// it. The first failure, if any: the line is then lost, and there is
// nothing left to undo.
IoResult AppendAndClose(Files& files, FileHandle file, std::string_view line) {
  IoResult result = files.SeekEnd(file);
  if (result.ok()) result = files.Write(file, Bytes(line));
  const IoResult closed = files.Close(file);
  return result.ok() ? closed : result;
}

// kDone: the line is in; kRetry: others hold the log; kFailed: the line
// cannot be written (why in `failure`).
enum class Attempt { kDone, kRetry, kFailed };

Attempt Appended(IoResult result, IoResult& failure) {
  if (result.ok()) return Attempt::kDone;
  failure = result;
  return Attempt::kFailed;
}

Attempt TryAppend(Files& files, const std::string& name, std::string_view line, IoResult& failure) {
  const IoValue<FileHandle> opened = files.Open(name, kLogOpenMode);
  if (opened.ok()) return Appended(AppendAndClose(files, opened.value, line), failure);
  if (opened.error == dos_error::kFileNotFound) {
    // Only a log that does not exist is created, and exclusively: when two
    // nodes start it at once, the one that comes second appends instead of
    // emptying what the first has written. Between the file's creation
    // and its sharing mode taking hold, another node may have opened it
    // and written a line, so even a new log is written at its end.
    const IoValue<FileHandle> created = files.CreateNew(name, kLogOpenMode);
    if (created.ok()) return Appended(AppendAndClose(files, created.value, line), failure);
    if (IsSharingConflict(created.error)) return Attempt::kRetry;
    return Appended({created.error, created.host_error}, failure);
  }
  // A missing directory or a bad name will not mend itself in a second.
  if (IsSharingConflict(opened.error)) return Attempt::kRetry;
  return Appended({opened.error, opened.host_error}, failure);
}

// Tries again after jittered waits until the line is in or the waits
// have used up the limit. The time counted is what the waits asked for,
// so a wait cut short by a signal only brings the next try forward. A
// hang-up does not end the waiting early: the line that records the end
// of a call is the one most worth keeping.
Attempt RetryWithinLimit(DoorState& state, Files& files, const std::string& name, std::string_view line,
                         IoResult& failure) {
  Clock& clock = *state.platform.clock;
  const int process_id = state.platform.environment != nullptr ? state.platform.environment->ProcessId() : 0;
  RetryJitter jitter(process_id, clock.MonotonicMilliseconds());
  int window = kFirstRetryWindowMs;
  for (int waited_ms = 0; waited_ms < kLogWaitLimitMs;) {
    const int wait_ms = std::min(jitter.WaitWithin(window), kLogWaitLimitMs - waited_ms);
    Sleep(state, WakeOn::kClockOnly, wait_ms);
    waited_ms += wait_ms;
    if (const Attempt attempt = TryAppend(files, name, line, failure); attempt != Attempt::kRetry) return attempt;
    window = std::min(window * 2, kWidestRetryWindowMs);
  }
  return Attempt::kRetry;
}

// The sysop reads the lost line on the error stream once the terminal is
// given back, rather than never; a logged text may hold bytes from the
// caller, so only printable ASCII goes there.
void NoteDroppedLine(DoorState& state, const std::string& name, std::string_view line) {
  state.HostNotices.push_back("the system log " + PrintableText(name) +
                              " stayed in use by others; this line was not written: " + PrintableText(line));
}

// The same for a log that cannot take the line at all (a full disk, a
// directory that is not there). The sysop is told once per line: every
// line lost is there to read, and none is lost without a word.
void NoteFailedLine(DoorState& state, const std::string& name, std::string_view line, const IoResult& failure) {
  state.HostNotices.push_back("the system log " + PrintableText(name) + " cannot be written (" +
                              IoErrorText(failure.error, failure.host_error) +
                              "); this line was not written: " + PrintableText(line));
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

  IoResult failure;
  Attempt attempt = TryAppend(files, name, line, failure);
  if (attempt == Attempt::kRetry && state.platform.waiter != nullptr)
    attempt = RetryWithinLimit(state, files, name, line, failure);
  if (attempt == Attempt::kRetry) NoteDroppedLine(state, name, line);
  if (attempt == Attempt::kFailed) NoteFailedLine(state, name, line, failure);
}

}  // namespace tiva
