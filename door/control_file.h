// control_file.h — quibo.ctl: the headline, the pause per character and
// the two lists of messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/door_state.h"
#include "kit/util/text.h"

namespace quibo {

inline constexpr int kListCapacity = 50;

struct MessageList {
  std::array<tiva::Text<>, kListCapacity + 1> entries;  // 1-based; [0] unused
  std::int16_t count = 0;                               // entries read, 0..50
};

struct ControlFile {
  tiva::Text<> headline;
  std::int16_t char_pause = 0;
  MessageList first;   // shown while Scroll Lock is off
  MessageList second;  // shown while Scroll Lock is on
};

// Reads `path` as laid out for quibo.ctl. An I/O failure ends the program
// with a run-time error (2: no such file, 106: a count or pause that is not
// a number). A count above 50 keeps the first 50 entries (the other lines
// are still read past) and a negative count reads none; both are noted in
// state.HostNotices.
ControlFile ReadControlFile(tiva::DoorState& state, const std::string& path);

}  // namespace quibo
