// local_console.h — the local screen as a text stream: what standard
// output is before the door device, and how the door device shows text
// locally afterwards.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/core/text_sink.h"

namespace tiva {

// Writes characters at the local cursor in the current window with
// CurrentAttr, as a PC console does (bell, backspace, line feed and
// carriage return act; everything else is shown).
class LocalConsole : public TextSink {
 public:
  explicit LocalConsole(DoorState& state) : state_(state) {}
  void Write(std::string_view text) override;
  void WriteChar(std::uint8_t ch);

 private:
  DoorState& state_;
};

}  // namespace tiva
