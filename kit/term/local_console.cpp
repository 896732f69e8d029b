/*
 * Puts text on the local screen in CurrentAttr and in stream order, sounding a beep for a bell
 * instead of showing it.
 */
#include "kit/term/local_console.h"

#include "platform/control_chars.h"

namespace tiva {

void LocalConsole::Write(std::string_view text) {
  // The screen takes the text whole between bells, which only sound.
  for (std::size_t bell = text.find(static_cast<char>(kBell)); bell != std::string_view::npos;
       bell = text.find(static_cast<char>(kBell))) {
    state_.platform.screen->WriteText(text.substr(0, bell), state_.output.CurrentAttr);
    state_.platform.console->Beep();
    // For "ab", bell, "c" this leaves "c" for the last WriteText; a bell left in place would be
    // found again forever.
    text.remove_prefix(bell + 1);
  }
  state_.platform.screen->WriteText(text, state_.output.CurrentAttr);
}

void LocalConsole::WriteChar(std::uint8_t ch) {
  if (ch == kBell) {
    state_.platform.console->Beep();
    return;
  }
  state_.platform.screen->WriteChar(ch, state_.output.CurrentAttr);
}

}  // namespace tiva
