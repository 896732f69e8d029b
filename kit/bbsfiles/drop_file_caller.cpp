#include "kit/bbsfiles/drop_file_caller.h"

#include <optional>

#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/util/path_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::uint16_t kSpeedWithoutOne = 38400;
constexpr std::uint16_t kScreenLength = 24;
constexpr std::uint8_t kStatusPage = 1;
// One byte of the field is not available for text.
constexpr std::size_t kLogFileFieldMax = config_ra_field::kLogFile.size - 1;

std::string Variable(DoorState& state, std::string_view name) {
  const std::optional<std::string> value = state.platform.environment->Get(name);
  // Unset and set to nothing look alike from here on.
  return value ? *value : std::string();
}

void FillRecord(ExitInfoRecord& record, const DropFileCaller& caller) {
  record.SetUserName(caller.real_name);
  record.SetUserHandle(caller.alias.empty() ? caller.real_name : caller.alias);
  record.SetSecurity(caller.security);
  record.SetMinutesLeft(caller.minutes_left);
  // Speed 0 marks a local caller; RecordedSpeed never returns 0, so a remote caller cannot be
  // taken for one.
  record.SetSpeed(caller.local ? 0 : RecordedSpeed(caller.speed));
  record.SetUserAttr(caller.ansi ? user_attr::kAnsi : 0);
  record.SetUserAttr2(caller.avatar ? user_attr::kAvatar : 0);
  record.SetScreenLength(kScreenLength);
  record.SetStatusPage(kStatusPage);
  record.SetLanguageNumber(1);
}

// Without Config.RA there is no log unless the sysop names one; an empty
// field that no Config.RA was read for falls back to DefaultLogFile, so
// both say the same.
void ChooseLog(DoorState& state) {
  const std::string log = Variable(state, "TIVA_LOG");
  state.files.DefaultLogFile = log;
  // A name too long for the field is left out, not cut, since a shortened path would name another
  // file. DefaultLogFile still holds it in full.
  state.files.ConfigRa.SetLogFile(log.size() <= kLogFileFieldMax ? log : std::string());
}

}  // namespace

std::uint16_t RecordedSpeed(std::uint32_t speed) {
  // 57600 passes unchanged, while 115200 exceeds 65535 and becomes 38400.
  if (speed == 0 || speed > 0xFFFF) return kSpeedWithoutOne;
  return static_cast<std::uint16_t>(speed);
}

// TIVA_EMULATION over what the drop file says: "avatar" adds AVATAR (the
// ANSI flag as the file has it), "ansi" is ANSI alone, "plain" neither.
void ApplyEmulationSetting(DoorState& state, DropFileCaller& caller) {
  const Text<> value = UpCaseText(Variable(state, "TIVA_EMULATION"));
  if (value.empty()) return;
  if (value.view() == "AVATAR") {
    caller.avatar = true;
  } else if (value.view() == "ANSI") {
    caller.ansi = true;
    caller.avatar = false;
  } else if (value.view() == "PLAIN") {
    caller.ansi = false;
    caller.avatar = false;
  } else {
    NoteHostProblem(state, "TIVA_EMULATION=" + Variable(state, "TIVA_EMULATION") +
                               " is not avatar, ansi or plain; the drop file's graphics are used");
  }
}

void UseDropFileCaller(DoorState& state, const DropFileCaller& from_file, std::string_view path,
                       std::string_view source) {
  DropFileCaller caller = from_file;
  ApplyEmulationSetting(state, caller);
  // A link on the command line wins over a drop file that says local: the
  // caller is on that link.
  if (caller.local && !state.link.CommandLineLink.empty()) {
    caller.local = false;
    if (caller.com == 0) caller.com = 1;
  }
  FillRecord(state.files.ExitInfo, caller);
  state.NodeNumber = state.files.CommandLineNode != 0 ? state.files.CommandLineNode : caller.node;
  const std::string system = Variable(state, "RA");
  state.files.NodeDir = DirectoryOf(state.platform.files->FullPath(path));
  state.files.SystemDir = system.empty() ? state.files.NodeDir : PathWithBackslash(system);
  ChooseLog(state);

  state.files.DorInfoPort = caller.local ? 0 : caller.com;
  state.link.LinkSetting = caller.local ? std::string() : caller.link;
  state.link.LinkSource = std::string(source);
  // The command line's link wins, and was told when it was taken.
  if (state.link.CommandLineLink.empty() && !state.link.LinkSetting.empty())
    state.platform.link_named(state.link.LinkSetting);
}

void RefuseDropFile(DoorState& state, std::string_view name, std::string_view path, std::string_view problem) {
  // Both messages must go out before Halt, which does not return.
  NoteHostProblem(state, HostPathText(state, path) + " " + std::string(problem));
  WriteHaltingLine(state, " \xFE " + std::string(name) + " is not a usable drop file, halting !");
  Halt(0);
}

bool SettingOn(DoorState& state, std::string_view name) {
  const Text<> upper = UpCaseText(Variable(state, name));
  const std::string_view value = upper.view();
  return value == "ON" || value == "1" || value == "TRUE" || value == "YES";
}

}  // namespace tiva
