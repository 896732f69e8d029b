/*
 * Fills the state's hook slots with small lambdas, so code that holds only the state can reach the
 * functions behind them.
 */
#include "kit/run/kit_hooks.h"

#include "kit/call/call_monitor.h"
#include "kit/call/status_line.h"
#include "kit/input/key_input.h"
#include "kit/node/system_log.h"
#include "kit/text/language.h"
#include "kit/text/node_messages.h"
#include "kit/text/stop_keys.h"

namespace tiva {

void InstallKitHooks(DoorState& state) {
  // The lambdas hold the state by reference: it must outlive them, and a copied state's hooks
  // would still act on the original.
  state.output.KeyPollHook = [&state] { return PollKeys(state); };
  state.output.StopKeyHook = [&state] { return StopKeyPressed(state); };
  state.output.NodeMessageHook = [&state] { ShowNodeMessages(state); };
  state.output.StatusPageHook = [&state](std::uint8_t page) { ShowStatusPage(state, page); };
  state.text.PromptHook = [&state](std::uint16_t number) { return GetPrompt(state, number); };
  state.call.TicksToNextEventHook = [&state] { return TicksToNextEvent(state); };
  state.LogHook = [&state](std::string_view text) { LogLine(state, text); };
}

}  // namespace tiva
