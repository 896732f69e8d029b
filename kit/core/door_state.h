// door_state.h — DoorState: the kit's one shared state for the whole run,
// with the defaults it has when the program is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/records/config_ra.h"
#include "kit/records/exit_info.h"
#include "kit/records/modem_ra.h"
#include "kit/core/call_monitor_state.h"
#include "kit/core/text_sink.h"
#include "kit/core/local_emulation_state.h"
#include "kit/core/control_code_state.h"
#include "kit/core/display_state.h"
#include "kit/core/language_state.h"
#include "kit/util/text.h"
#include "platform/platform.h"

namespace tiva {

inline constexpr std::size_t kSysopKeyCount = 151;
inline constexpr std::uint16_t kNoComPort = 255;

// What BbsKind says about the BBS that started the door.
namespace bbs_kind {
inline constexpr std::uint8_t kRemoteAccess = 0;
inline constexpr std::uint8_t kRegistered = 1;  // found by a detector in BbsTypes
inline constexpr std::uint8_t kNone = 2;
}  // namespace bbs_kind

struct BbsType {
  std::function<bool()> detect;
  std::function<void()> write_back;
  Text<16> name;
};

// The help lines the status line shows on its page 9.
inline constexpr std::string_view kDefaultHelpLine1 =
    "ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS";
inline constexpr std::string_view kDefaultHelpLine2 =
    "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats";

struct DoorState {
  explicit DoorState(Platform& p) : platform(p) {}
  DoorState(const DoorState&) = delete;
  DoorState& operator=(const DoorState&) = delete;

  Platform& platform;

  // Directories and paths. Host paths can be long, so these are kept whole.
  std::string ProgramDir;  // ends in a separator
  std::string StartDir;    // as the host reports it
  std::string CurrentDir;  // StartDir with a separator at the end
  std::string SystemDir;
  std::string ExitInfoPath;
  // The default system log when the program's directory is too long for
  // Config.RA's 60-character log file field.
  std::string DefaultLogFile;

  // Run and caller.
  bool DoorStarted = false;
  // Set while the exit handler runs: polls then skip the call monitor,
  // the sysop keys and the inactivity check, so nothing ends the program a
  // second time before the drop file is back.
  bool Exiting = false;
  bool LocalMode = false;
  bool RemoteOff = false;
  bool AnsiOn = false;
  bool AvatarOn = false;
  std::uint8_t NodeNumber = 0;
  std::uint8_t DorInfoPort = 0;
  bool StatusLineLocked = false;
  std::uint8_t BbsKind = bbs_kind::kRemoteAccess;
  bool ConfigRead = false;
  bool ExitInfoRead = false;
  bool ExitInfoWritten = false;
  bool SharePresent = false;
  std::int32_t UserOnIndex = 0;
  bool LastKeyLocal = false;
  bool RemotePairPending = false;
  int PendingLocalScan = -1;  // second half of an extended key read before StartDoor
  bool SysopKeysEnabled = false;
  bool InactivityEnabled = false;
  bool TimeFrozen = false;
  // Tick counts of the call monitor and the inactivity timeout.
  CallMonitorState Monitor;

  // Hooks a door may replace; empty means none.
  std::array<std::function<void()>, kSysopKeyCount> SysopKeyTable;
  std::function<void(std::uint16_t minutes_left)> TimeLeftHook;
  std::function<bool(std::uint16_t idle_minutes)> InactivityHook;
  std::function<void(std::uint8_t ch)> SendHook;
  std::function<void(std::string_view program, std::string_view parameters)> RunProgramHook;
  // The control-code expander: the text written in place of one character
  // that left the AVATAR filter. Empty: every character stands for itself.
  std::function<Text<>(std::uint8_t ch)> ExpandCodeChar;
  // What the expander would insert for a Ctrl-F or Ctrl-K `code` followed
  // by `ch`, worked out on a copy of its state and without carrying out any
  // action; centred lines are measured with it. Whoever installs
  // ExpandCodeChar installs this too. Empty: the code measures as its two
  // characters, which is how an empty ExpandCodeChar shows it.
  std::function<Text<>(std::uint8_t code, std::uint8_t ch)> MeasureCodeChar;

  // Entry 0 is RemoteAccess; a door may add more before StartDoor.
  std::vector<BbsType> BbsTypes = std::vector<BbsType>(1);
  std::size_t BbsTypeSelection = 0;

  // Key buffers and fixed texts.
  Text<> LocalKeys;
  Text<> RemoteKeys;
  Text<> StopKeys;
  // Keys that pause everything waiting for keys until the next key; a door
  // may fill it, the kit never does.
  Text<> PauseKeys;
  Text<80> DoorInfoLine1;
  Text<80> DoorInfoLine2;
  Text<80> HelpLine1 = kDefaultHelpLine1;
  Text<80> HelpLine2 = kDefaultHelpLine2;
  Text<> ShellOutText;
  Text<> ShellBackText;

  // Standard output: the local screen until the door device is installed.
  TextSink* StdOut = nullptr;
  TextSink* SavedOutput = nullptr;
  bool StreamsSaved = false;
  // The door device once installed (StdOut then points at it); kept for
  // the whole run, since the exit handler still writes through it.
  std::unique_ptr<TextSink> OutputDevice;

  // File images.
  ExitInfoRecord ExitInfo;
  ConfigRaRecord ConfigRa;
  ModemRaRecord ModemRa;

  // The caller's language: options, record and the open language file.
  LanguageState Language;

  // Display files: the running display and the defaults for code-started ones.
  DisplayState Display;

  // The control-code expander: codes under way and its kit options.
  ControlCodeState Codes;

  // Screen and link.
  // Light grey on black, what a PC console starts with, so that messages
  // shown before StartDoor are readable.
  std::uint8_t CurrentAttr = 7;
  std::uint8_t RemoteAttr = 0;
  std::uint16_t ComPort = kNoComPort;
  std::unique_ptr<SerialPort> Port;  // open while ComPort names a port
  bool InsertMode = false;           // AVATAR insert mode of the local screen
  LocalEmulationState LocalEmulation;  // ANSI/AVATAR codes half read on the local screen

  // Things the sysop should read once the terminal is back (printed to the
  // error stream after the run).
  std::vector<std::string> HostNotices;

  // Environment detection.
  std::uint16_t ScreenSegment = 0xB800;
  bool MultitaskerPresent = false;
};

}  // namespace tiva
