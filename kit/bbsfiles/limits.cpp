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

// The node's own LIMITS.RA comes before the system's.
std::optional<FileHandle> OpenLimits(DoorState& state) {
  Files& files = *state.platform.files;
  for (const std::string* dir : {&state.files.CurrentDir, &state.files.SystemDir}) {
    const IoValue<FileHandle> file = files.Open(*dir + std::string(kLimitsName), kReadMode);
    if (file.ok()) return file.value;
  }
  return std::nullopt;
}

// The record that applies to `level`, read through to the file's end; the
// file is closed. A record cut short by the file's end is a read error.
LimitsRaRecord ChooseRecord(Files& files, FileHandle file, std::uint16_t level) {
  LimitsRaRecord chosen;
  LimitsRaRecord record;
  while (true) {
    const IoValue<std::size_t> read = ReadFully(files, file, record.Bytes());
    if (!read.ok()) FailAfterClose(files, file, read.error);
    if (read.value == 0) break;
    if (read.value < kLimitsRaSize) FailAfterClose(files, file, dos_error::kReadPastEnd);
    // Strictly greater: among equal levels the first stays, and level 0
    // never replaces the all-zero start.
    if (record.Security() > chosen.Security() && record.Security() <= level) chosen = record;
  }
  const IoResult closed = files.Close(file);
  if (!closed.ok()) RunError(closed.error);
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
  if (const std::optional<FileHandle> file = OpenLimits(state)) {
    const LimitsRaRecord limits = ChooseRecord(*state.platform.files, *file, level);
    info.SetMinutesLeft(MinutesLeftUnder(limits, info.MinutesUsed()));
    info.SetLimitForSpeed(limits.LimitFor(info.Speed()));
  }
  info.SetSecurity(level);
}

}  // namespace tiva
