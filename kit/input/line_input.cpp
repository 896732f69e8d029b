#include "kit/input/line_input.h"

#include <cstdint>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/util/code_chars.h"
#include "platform/control_chars.h"
#include "platform/key_decoder.h"

namespace tiva {

namespace {}  // namespace

Text<> ReadInputLine(DoorState& state) {
  Text<> line;
  for (;;) {
    const std::uint8_t key = WaitKey(state);
    // An extended key's scan code comes with it. Del erases too: the
    // cursor stands at the end, with nothing under it to delete, and many
    // terminals send the Del code for their Backspace key.
    const bool erase = key == kBackspace || (key == 0 && WaitKey(state) == scan::kDelete);
    if (key == 0 && !erase) continue;
    if (key == kCr) {
      WriteLine(state);
      return line;
    }
    if (erase) {
      if (line.empty()) continue;
      line.Truncate(line.size() - 1);
      Write(state, "\b \b");
      continue;
    }
    if (key < 32) continue;
    // A full line takes no more: the caller can still rub out or finish.
    if (line.size() >= kInputLineMax) continue;
    const char ch = static_cast<char>(key);
    // The expander shows two backticks as one; a lone one would start a
    // code and swallow what is typed next.
    Write(state, ch == kBacktick ? std::string_view("``") : std::string_view(&ch, 1));
    line += ch;
  }
}

Text<> ReadLine(DoorState& state) {
  Text<> line = ReadInputLine(state);
  PollKeys(state);
  return line;
}

}  // namespace tiva
