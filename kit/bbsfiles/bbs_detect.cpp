#include "kit/bbsfiles/bbs_detect.h"

#include <optional>
#include <string>

#include "kit/bbsfiles/record_file.h"
#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/path_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::string_view kSystemVariable = "RA";
// Read access, others may not write.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

// An unset variable and an empty one both come back as an empty string, so callers cannot tell
// them apart.
std::string Variable(DoorState& state, std::string_view name) {
  const std::optional<std::string> value = state.platform.environment->Get(name);
  return value ? *value : std::string();
}

// Carries an open handle that the receiver must get closed; ReadBbsConfig passes it to
// ReadRecordAndClose.
struct OpenedRecord {
  FileHandle file = 0;
  std::string path;  // the name that opened
};

// The file as `first`, or else as `second`; nothing when neither opens,
// and then `error` says why the second did not.
std::optional<OpenedRecord> OpenEither(Files& files, const std::string& first, const std::string& second, int& error) {
  // Any failure here leads on to the second name, and its error code is dropped, even when the
  // file exists but cannot be opened.
  if (const IoValue<FileHandle> file = files.Open(first, kReadMode); file.ok()) return OpenedRecord{file.value, first};
  const IoValue<FileHandle> file = files.Open(second, kReadMode);
  if (file.ok()) return OpenedRecord{file.value, second};
  error = file.error;
  return std::nullopt;
}

// Where the search for Config.RA looked, for the sysop.
std::string ConfigNotFoundNote(DoorState& state, std::string_view name) {
  std::string note = "Config.RA not found as " + HostPathText(state, name);
  const std::string system = Variable(state, kSystemVariable);
  if (system.empty()) return note + " (RA is not set)";
  return note + " or " + HostPathText(state, PathWithBackslash(system) + std::string(name)) + " (RA=" + system + ")";
}

std::string CannotOpenNote(DoorState& state, const std::string& first, const std::string& second, int error) {
  return "cannot open " + HostPathText(state, first) + " or " + HostPathText(state, second) + ": " +
         DosErrorText(error);
}

// A version number as four hexadecimal digits ("0200h" is 2.00).
std::string HexOf(std::uint16_t value) {
  // The high byte goes first: 0x0200 gives "02", then "00", then the "h".
  return ByteToHex(static_cast<std::uint8_t>(value >> 8)).str() + ByteToHex(static_cast<std::uint8_t>(value)).str() +
         "h";
}

// Takes the version from the shared image, so it is right only after the file at `path` has been
// read into it.
std::string TooOldNote(DoorState& state, const std::string& path) {
  return HostPathText(state, path) + " is of version " + HexOf(state.files.ConfigRa.ConfigVersion()) + ", older than " +
         HexOf(kMinConfigVersion);
}

bool DetectRegistered(DoorState& state) {
  // Entry 0 is passed over because selection 0 is what DetectBbs stores when nothing matches. The
  // first entry whose detect returns true wins, and entries without a detect function are skipped.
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
  const std::string in_folder = PathWithBackslash(Variable(state, variable)) + std::string(name);
  // Without the setting that is the name just looked for.
  return in_folder != name && files.Exists(in_folder);
}

void DetectBbs(DoorState& state) {
  state.files.BbsKind = bbs_kind::kNone;
  const bool config_found = FileExists(state, "Config.RA", kSystemVariable);
  if (config_found) {
    state.files.BbsKind = bbs_kind::kRemoteAccess;
    // Has to be set before ReadBbsConfig, which builds its second Config.RA path from it and then
    // replaces it with the configured path.
    state.files.SystemDir = PathWithBackslash(Variable(state, kSystemVariable));
    ReadBbsConfig(state);
  }
  // Also reached after a Config.RA that was too old, so a registered type can still take over;
  // SystemDir then keeps the value from that configuration.
  if (state.files.BbsKind == bbs_kind::kNone) DetectRegistered(state);
  if (state.files.BbsKind == bbs_kind::kNone) {
    state.files.BbsTypeSelection = 0;
    // Only for a file that was not found; ReadBbsConfig has already noted one that would not open
    // or was too old.
    if (!config_found) NoteHostProblem(state, ConfigNotFoundNote(state, "Config.RA"));
    // ConfigRead is set only after a successful read, so a Config.RA that exists but could not be
    // opened gets the second text.
    WriteHaltingLine(state, state.files.ConfigRead ? " \xFE Incompatible Remote Access version"
                                                   : " \xFE No BBS system detected, halting !");
    Halt(0);
  }
}

void ReadBbsConfig(DoorState& state) {
  Files& files = *state.platform.files;

  // The directories are joined to the names as they stand, so CurrentDir and SystemDir must
  // already end in a separator.
  const std::string local_config = state.files.CurrentDir + "Config.Ra";
  const std::string system_config = state.files.SystemDir + "Config.RA";
  int error = 0;
  const std::optional<OpenedRecord> config = OpenEither(files, local_config, system_config, error);
  if (config) {
    ReadRecordAndClose(files, config->file, state.files.ConfigRa.Bytes(), config->path);
    state.files.ConfigRead = true;
  } else {
    // There is no return here: the steps below go on with whatever the image already held, and its
    // version still has to pass the check.
    NoteHostProblem(state, CannotOpenNote(state, local_config, system_config, error));
    WriteHaltingLine(state, "\xFE Error opening CONFIG.RA!");
  }

  // The configuration's own system path rules, even when it is empty.
  state.files.SystemDir = PathWithBackslash(state.files.ConfigRa.SystemPath());
  // Needs the SystemDir just taken from the configuration. For a multi-node system ExitInfoPath
  // keeps the value it had.
  if (state.files.ConfigRa.MultiNode() == 0)
    state.files.ExitInfoPath = files.FullPath(state.files.SystemDir + "EXITINFO.BBS");

  if (state.files.ConfigRa.ConfigVersion() < kMinConfigVersion) {
    state.files.BbsKind = bbs_kind::kNone;
    if (config) NoteHostProblem(state, TooOldNote(state, config->path));
    return;
  }

  // By now SystemDir is the configured path, so the second place searched may differ from the
  // directory RA names. Failing to open Modem.RA costs only a message; BbsKind stands.
  if (const auto modem =
          OpenEither(files, state.files.CurrentDir + "Modem.Ra", state.files.SystemDir + "Modem.RA", error)) {
    ReadRecordAndClose(files, modem->file, state.files.ModemRa.Bytes(), modem->path);
  } else {
    WriteLine(state, "\xFE Error opening MODEM.RA");
  }
}

}  // namespace tiva
