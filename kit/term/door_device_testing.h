// door_device_testing.h — a started door with a remote ANSI caller on the
// fake link and standard output bound to the door device, for the tests
// of the device and of line input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/door_device.h"
#include "kit/term/link.h"
#include "kit/term/local_console.h"
#include "platform/testing/test_platform.h"

namespace tiva {

struct DeviceDoor {
  DeviceDoor() {
    t.screen.ClearWindow(7);
    state.output.StdOut = &console;
    SetComPort(state, 0);
    OpenLink(state);
    state.DoorStarted = true;
    state.output.AnsiOn = true;
    state.output.RemoteAttr = state.output.CurrentAttr;
    InstallDoorDevice(state);
    // Every poll asks the host whether the call is over: a place to count
    // polls and to act from inside one.
    t.platform.hangup_requested = [this] {
      ++polls;
      if (on_poll) on_poll(polls);
      return false;
    };
  }

  // Shows two backticks as one and a lone backtick with what follows it,
  // as the control-code expander does; everything else stands for itself.
  void ExpandDoubledBackticks() {
    state.hooks.term.ExpandCodeChar = [this](std::uint8_t ch) {
      Text<> out;
      if (ch == '`') {
        if (backtick_held_) out += '`';
        backtick_held_ = !backtick_held_;
        return out;
      }
      if (backtick_held_) out += '`';
      backtick_held_ = false;
      out += static_cast<char>(ch);
      return out;
    };
  }

  // What the caller received so far; the next call sees only newer bytes.
  std::string TakeSent() {
    std::string sent = t.serial.sent;
    t.serial.sent.clear();
    return sent;
  }
  // Row `row` (1-based) of the local screen as 80 characters.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>(t.screen.CharAt(c, row - 1));
    return text;
  }
  // `text` as the start of a screen row: the rest of the row blank.
  static std::string RowOf(std::string_view text) {
    std::string row(text);
    row.resize(kScreenColumns, ' ');
    return row;
  }

  TestPlatform t;
  HookedDoorState state{t.platform};
  LocalConsole console{state};
  int polls = 0;
  std::function<void(int poll)> on_poll;

 private:
  bool backtick_held_ = false;
};

}  // namespace tiva
