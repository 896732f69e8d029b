#include "kit/bbsfiles/bbs_detect.h"

#include <optional>
#include <string>

#include "kit/bbsfiles/record_file.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/util/path_text.h"

namespace tiva {

namespace {

constexpr std::string_view kSystemVariable = "RA";
// Read access, others may not write.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

std::string Variable(DoorState& state, std::string_view name) {
  const std::optional<std::string> value = state.platform.environment->Get(name);
  return value ? *value : std::string();
}

// The file as `first`, or else as `second`; nothing when neither opens.
std::optional<FileHandle> OpenEither(Files& files, const std::string& first, const std::string& second) {
  if (const IoValue<FileHandle> file = files.Open(first, kReadMode); file.ok()) return file.value;
  if (const IoValue<FileHandle> file = files.Open(second, kReadMode); file.ok()) return file.value;
  return std::nullopt;
}

bool DetectRegistered(DoorState& state) {
  for (std::size_t selection = 1; selection < state.files.BbsTypes.size(); ++selection) {
    const auto& detect = state.files.BbsTypes[selection].detect;
    if (detect && detect()) {
      state.files.BbsKind = bbs_kind::kRegistered;
      state.files.BbsTypeSelection = selection;
      return true;
    }
  }
  return false;
}

}  // namespace

bool FileExists(DoorState& state, std::string_view name, std::string_view variable) {
  Files& files = *state.platform.files;
  if (files.Exists(name)) return true;
  return files.Exists(PathWithBackslash(Variable(state, variable)) + std::string(name));
}

void DetectBbs(DoorState& state) {
  state.files.BbsKind = bbs_kind::kNone;
  if (FileExists(state, "Config.RA", kSystemVariable)) {
    state.files.BbsKind = bbs_kind::kRemoteAccess;
    state.files.SystemDir = PathWithBackslash(Variable(state, kSystemVariable));
    ReadBbsConfig(state);
  }
  if (state.files.BbsKind == bbs_kind::kNone) DetectRegistered(state);
  if (state.files.BbsKind == bbs_kind::kNone) {
    state.files.BbsTypeSelection = 0;
    WriteLine(state, state.files.ConfigRead ? " \xFE Incompatible Remote Access version"
                                            : " \xFE No BBS system detected, halting !");
    Halt(0);
  }
}

void ReadBbsConfig(DoorState& state) {
  Files& files = *state.platform.files;

  if (const auto config =
          OpenEither(files, state.files.CurrentDir + "Config.Ra", state.files.SystemDir + "Config.RA")) {
    ReadRecordAndClose(files, *config, state.files.ConfigRa.Bytes());
    state.files.ConfigRead = true;
  } else {
    WriteLine(state, "\xFE Error opening CONFIG.RA!");
  }

  // The configuration's own system path rules, even when it is empty.
  state.files.SystemDir = PathWithBackslash(state.files.ConfigRa.SystemPath());
  if (state.files.ConfigRa.MultiNode() == 0)
    state.files.ExitInfoPath = files.FullPath(state.files.SystemDir + "EXITINFO.BBS");

  if (state.files.ConfigRa.ConfigVersion() < kMinConfigVersion) {
    state.files.BbsKind = bbs_kind::kNone;
    return;
  }

  if (const auto modem = OpenEither(files, state.files.CurrentDir + "Modem.Ra", state.files.SystemDir + "Modem.RA")) {
    ReadRecordAndClose(files, *modem, state.files.ModemRa.Bytes());
  } else {
    WriteLine(state, "\xFE Error opening MODEM.RA");
  }
}

}  // namespace tiva
