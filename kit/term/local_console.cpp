#include "kit/term/local_console.h"

#include "platform/control_chars.h"

namespace tiva {

void LocalConsole::Write(std::string_view text) {
  for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void LocalConsole::WriteChar(std::uint8_t ch) {
  if (ch == kBell) {
    state_.platform.console->Beep();
    return;
  }
  state_.platform.screen->WriteChar(ch, state_.output.CurrentAttr);
}

}  // namespace tiva
