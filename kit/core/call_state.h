// call_state.h — what the call side keeps: the call monitor's counts, the
// status line's lock and texts, the sysop's hot keys, and the hooks for
// time running low and for running programs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kit/core/call_monitor_state.h"
#include "kit/util/text.h"

namespace tiva {

inline constexpr std::size_t kSysopKeyCount = 151;

// The help lines the status line shows on its page 9.
inline constexpr std::string_view kDefaultHelpLine1 =
    "ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS";
inline constexpr std::string_view kDefaultHelpLine2 =
    "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats";

struct CallState {
  // Tick counts of the call monitor and the inactivity timeout.
  CallMonitorState Monitor;
  bool TimeFrozen = false;
  bool StatusLineLocked = false;
  bool SysopKeysEnabled = false;

  // Hooks a door may replace; empty means none.
  std::array<std::function<void()>, kSysopKeyCount> SysopKeyTable;
  std::function<void(std::uint16_t minutes_left)> TimeLeftHook;
  std::function<void(std::string_view program, std::string_view parameters)> RunProgramHook;

  Text<80> DoorInfoLine1;
  Text<80> DoorInfoLine2;
  Text<80> HelpLine1 = kDefaultHelpLine1;
  Text<80> HelpLine2 = kDefaultHelpLine2;
  Text<> ShellOutText;
  Text<> ShellBackText;
};

}  // namespace tiva
