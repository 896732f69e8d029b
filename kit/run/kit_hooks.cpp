#include "kit/run/kit_hooks.h"

#include "kit/call/call_monitor.h"
#include "kit/call/status_line.h"
#include "kit/call/sysop_keys.h"
#include "kit/input/key_input.h"
#include "kit/node/system_log.h"
#include "kit/run/default_hooks.h"
#include "kit/run/sysop_programs.h"
#include "kit/text/control_codes.h"
#include "kit/text/language.h"
#include "kit/text/node_messages.h"
#include "kit/text/stop_keys.h"
#include "kit/text/sysop_chat.h"

namespace tiva {

// Every call a lower layer makes upward is filled here, and only here.
void InstallKitHooks(DoorState& state) {
  state.hooks.term.KeyPoll = [&state] { return PollKeys(state); };
  state.hooks.term.StopKeyPressed = [&state] { return StopKeyPressed(state); };
  state.hooks.term.ShowNodeMessages = [&state] { ShowNodeMessages(state); };
  state.hooks.term.ShowStatusPage = [&state](std::uint8_t page) { ShowStatusPage(state, page); };
  state.hooks.node.Prompt = [&state](std::uint16_t number) { return GetPrompt(state, number); };
  state.hooks.core.TicksToNextEvent = [&state] { return TicksToNextEvent(state); };
  state.hooks.core.Log = [&state](std::string_view text) { LogLine(state, text); };
}

void InstallKitDoorHooks(DoorState& state) {
  for (auto& handler : state.call.SysopKeyTable) handler = nullptr;
  InstallSysopKeys(state, [&state] { DefaultLockOutText(state); });
  InstallSysopProgramKeys(state);
  InstallSysopChatKey(state);
  state.link.SendHook = nullptr;
  state.call.RunProgramHook = nullptr;
}

void InstallCodeExpander(DoorState& state) {
  state.hooks.term.ExpandCodeChar = [&state](std::uint8_t ch) { return ExpandCodeChar(state, ch); };
  state.hooks.term.MeasureCodeChar = [&state](std::uint8_t code, std::uint8_t ch) {
    return MeasureCodeChar(state, code, ch);
  };
  state.hooks.term.PlainCodeRun = [&state](std::string_view text) { return PlainCodeRun(state, text); };
}

void InstallDefaultDoorHooks(DoorState& state) {
  state.call.TimeLeftHook = [&state](std::uint16_t minutes_left) { DefaultTimeLeftHook(state, minutes_left); };
  state.keys.InactivityHook = [&state](std::uint16_t idle_minutes) {
    return DefaultInactivityHook(state, idle_minutes);
  };
}

}  // namespace tiva
