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
constexpr std::size_t kLogFileFieldMax = config_ra_field::kLogFile.size - 1;

std::string Variable(DoorState& state, std::string_view name) {
  const std::optional<std::string> value = state.platform.environment->Get(name);
  return value ? *value : std::string();
}

void FillRecord(ExitInfoRecord& record, const DropFileCaller& caller) {
  record.SetUserName(caller.real_name);
  record.SetUserHandle(caller.alias.empty() ? caller.real_name : caller.alias);
  record.SetSecurity(caller.security);
  record.SetMinutesLeft(caller.minutes_left);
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
  state.files.ConfigRa.SetLogFile(log.size() <= kLogFileFieldMax ? log : std::string());
}

}  // namespace

std::uint16_t RecordedSpeed(std::uint32_t speed) {
  if (speed == 0 || speed > 0xFFFF) return kSpeedWithoutOne;
  return static_cast<std::uint16_t>(speed);
}

void UseDropFileCaller(DoorState& state, const DropFileCaller& caller, std::string_view path, std::string_view source) {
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
