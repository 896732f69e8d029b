#include "kit/run/start_door.h"

#include "kit/bbsfiles/bbs_detect.h"
#include "kit/bbsfiles/dor_info.h"
#include "kit/bbsfiles/exit_info_file.h"
#include "kit/bbsfiles/node_lock.h"
#include "kit/bbsfiles/sharing.h"
#include "kit/bbsfiles/user_does.h"
#include "kit/bbsfiles/user_on.h"
#include "kit/bbsfiles/write_back_folder.h"
#include "kit/call/call_monitor.h"
#include "kit/call/status_line.h"
#include "kit/input/key_input.h"
#include "kit/node/system_log.h"
#include "kit/run/default_hooks.h"
#include "kit/run/kit_hooks.h"
#include "kit/term/door_device.h"
#include "kit/term/link.h"
#include "kit/term/remote_codes.h"
#include "kit/text/control_codes.h"
#include "kit/text/language.h"
#include "kit/util/path_text.h"

namespace tiva {

namespace {

inline constexpr std::string_view kDefaultLogName = "TIVA.LOG";
inline constexpr std::size_t kLogFileFieldMax = config_ra_field::kLogFile.size - 1;

void ResetForStart(DoorState& state) {
  state.link.RemoteOff = false;
  state.files.ConfigRead = false;
  state.files.ExitInfoRead = false;
  state.call.StatusLineLocked = false;
  state.files.ExitInfoPath = state.platform.files->FullPath(state.files.CurrentDir + "EXITINFO.BBS");
  state.files.ExitInfo.Clear();
  state.files.ConfigRa.Clear();
  state.files.ModemRa.Clear();
}

// What stands in Config.RA's place until (unless) the real one is read.
void WriteConfigDefaults(DoorState& state) {
  state.files.DefaultLogFile = state.files.ProgramDir + std::string(kDefaultLogName);
  // The record's field holds 60 characters; a longer default would name a
  // different file, so then the field stays empty and DefaultLogFile rules.
  if (state.files.DefaultLogFile.size() <= kLogFileFieldMax)
    state.files.ConfigRa.SetLogFile(state.files.DefaultLogFile);
  state.files.ConfigRa.SetStatusBack(7);
  state.files.ConfigRa.SetChatMarkFore(7);
}

void ClearLocalScreen(DoorState& state) { state.platform.screen->ClearWindow(state.output.CurrentAttr); }

}  // namespace

void StartDoor(DoorState& state) {
  // Everything below would throw away what the door has read and changed.
  if (state.DoorStarted) return;

  ResetForStart(state);
  WriteConfigDefaults(state);
  state.output.AnsiOn = true;
  DetectBbs(state);

  state.DoorStarted = true;
  state.output.CurrentAttr = 7;
  state.output.RemoteAttr = 7;
  ClearLocalScreen(state);

  UserOnSearch user_on = UserOnSearch::kFound;
  if (state.files.BbsKind == bbs_kind::kRemoteAccess) {
    ReadExitInfo(state);
    ReadDorInfo(state);
    user_on = ReadUserOn(state);
    state.files.NodeDir = DirectoryOf(state.files.ExitInfoPath);
  }
  // Before anything of the node's is written: a second door on a busy
  // node ends here.
  TakeNodeLock(state);

  LoadLanguage(state);
  // Logged once the caller's language is there, as every other line is.
  if (state.files.NodeUnknown) LogLine(state, UnknownNodeNote(user_on));
  if (!state.files.IgnoredArgumentsNote.empty()) LogLine(state, state.files.IgnoredArgumentsNote);
  CheckWriteBackFolder(state);
  state.call.ShellOutText = "\r\n";
  state.call.ShellOutText += GetPrompt(state, 72);
  state.call.ShellOutText += "\r\n";
  state.call.ShellBackText = "\r\n";
  state.call.ShellBackText += GetPrompt(state, 73);
  state.call.ShellBackText += "\r\n";

  state.LocalMode = state.files.ExitInfo.Speed() == 0;
  StartLink(state);
  InstallDoorDevice(state);
  InstallCodeExpander(state);

  // Time and carrier are tested before the first screen.
  CallMonitor(state);
  // The page the BBS was showing; a drop file naming no page draws none.
  RedrawStatusPage(state);

  InstallDefaultDoorHooks(state);
  // The other nodes see what the caller does until the exit handler takes
  // it back.
  WriteUserDoes(state, kUserDoesStartText);

  ProbeSharing(state);

  state.output.AnsiOn = (state.files.ExitInfo.UserAttr() & user_attr::kAnsi) != 0;
  state.output.AvatarOn = (state.files.ExitInfo.UserAttr2() & user_attr::kAvatar) != 0;
  ClearScreen(state);
}

}  // namespace tiva
