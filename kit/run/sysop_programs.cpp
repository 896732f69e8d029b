#include "kit/run/sysop_programs.h"

#include <cstddef>

#include "kit/call/run_command.h"
#include "kit/call/status_line.h"
#include "kit/core/std_output.h"
#include "kit/node/system_log.h"
#include "kit/term/remote_codes.h"
#include "kit/text/display_file.h"
#include "kit/text/language.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::uint16_t kPromptFunctionKey = 473;
constexpr char kDisplayMark = '#';
constexpr char kIgnoredMark = '?';
constexpr std::string_view kNoShellTerminal = "no sysop terminal for a shell here";

}  // namespace

void SysopShell(DoorState& state) {
  // Without a sysop terminal a shell would read and write nothing: the
  // caller is not sent away for it, and the sysop is told.
  if (!state.platform.console->HasTerminal()) {
    ShowStatusNotice(state, kNoShellTerminal);
    LogLine(state, kNoShellTerminal);
    return;
  }
  const bool remote_was_off = state.link.RemoteOff;
  state.link.RemoteOff = false;
  Write(state, state.call.ShellOutText.view());
  RunCommandOnOwnScreen(state, state.files.ConfigRa.ShellWithMCode() != 0 ? "*C*M" : "*C");
  Write(state, state.call.ShellBackText.view());
  state.link.RemoteOff = remote_was_off;
}

void FunctionKey(DoorState& state, int key) {
  const Text<> text = Trim(state.files.ConfigRa.FunctionKeyText(static_cast<std::size_t>(key)).view());
  // Trimming comes first, so "  #BULLET  " is recognised by its "#" and passes on "BULLET".
  if (text.empty() || text[0] == kIgnoredMark) return;
  if (text[0] == kDisplayMark) {
    (void)DisplayFile(state, text.view().substr(1), "sS", Paging::kOn);  // a missing file shows nothing
    return;
  }
  ClearScreen(state);
  WriteLine(state, GetPrompt(state, kPromptFunctionKey).view());
  RunCommand(state, text.view());
}

void InstallSysopProgramKeys(DoorState& state) {
  auto& table = state.call.SysopKeyTable;
  table[sysop_scan::kAltJ] = [&state] { SysopShell(state); };
  for (int key = 1; key <= static_cast<int>(kFunctionKeyCount); ++key) {
    // The key is captured by value because the loop variable is gone by then; key 10 lands on
    // 0x71.
    table[sysop_scan::kAltF1 + key - 1] = [&state, key] { FunctionKey(state, key); };
  }
}

}  // namespace tiva
