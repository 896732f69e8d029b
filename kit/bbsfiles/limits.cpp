#include "kit/bbsfiles/limits.h"

#include <optional>
#include <span>
#include <string>

#include "kit/bbsfiles/record_file.h"
#include "kit/core/program_end.h"
#include "kit/records/limits_ra.h"

namespace tiva {

namespace {

constexpr std::string_view kLimitsName = "LIMITS.RA";
// The BBS may read the file while we do, but nobody may change it meanwhile.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

struct OpenedLimits {
  FileHandle file = 0;
  std::string path;
};

// The node's own LIMITS.RA comes before the system's.
std::optional<OpenedLimits> OpenLimits(DoorState& state) {
  Files& files = *state.platform.files;
  for (const std::string* dir : {&state.files.CurrentDir, &state.files.SystemDir}) {
    std::string path = *dir + std::string(kLimitsName);
    const IoValue<FileHandle> file = files.Open(path, kReadMode);
    if (file.ok()) return OpenedLimits{file.value, std::move(path)};
  }
  return std::nullopt;
}

// The record that applies to `level`, read through to the file's end; the
// file is closed. A record cut short by the file's end is a read error.
LimitsRaRecord ChooseRecord(Files& files, const OpenedLimits& opened, std::uint16_t level) {
  const FileHandle file = opened.file;
  LimitsRaRecord chosen;
  LimitsRaRecord record;
  while (true) {
    const IoValue<std::size_t> read = ReadFully(files, file, record.Bytes());
    if (!read.ok()) FailAfterClose(files, file, read.error, opened.path);
    if (read.value == 0) break;
    if (read.value < kLimitsRaSize) FailAfterClose(files, file, dos_error::kReadPastEnd, opened.path);
    // Strictly greater: among equal levels the first stays, and level 0
    // never replaces the all-zero start.
    if (record.Security() > chosen.Security() && record.Security() <= level) chosen = record;
  }
  const IoResult closed = files.Close(file);
  if (!closed.ok()) RunError(closed.error, opened.path);
  return chosen;
}

// Minutes used today are kept as a signed number: a negative count (time
// given back) adds to the allowance.
std::uint16_t MinutesLeftUnder(const LimitsRaRecord& limits, std::uint16_t minutes_used) {
  const std::int32_t allowed = limits.MinutesAllowed();
  const std::int32_t used = static_cast<std::int16_t>(minutes_used);
  if (allowed > used) return static_cast<std::uint16_t>(allowed - used);
  return 1;
}

}  // namespace

void ApplySecurity(DoorState& state, std::uint16_t level) {
  ExitInfoRecord& info = state.files.ExitInfo;
  if (const std::optional<OpenedLimits> opened = OpenLimits(state)) {
    const LimitsRaRecord limits = ChooseRecord(*state.platform.files, *opened, level);
    info.SetMinutesLeft(MinutesLeftUnder(limits, info.MinutesUsed()));
    info.SetLimitForSpeed(limits.LimitFor(info.Speed()));
  }
  info.SetSecurity(level);
}

}  // namespace tiva
