// term_testing.h — a door set up for the tests of the terminal stages: a
// remote caller on the fake link and a standard output that runs every
// written character through the AVATAR filter, the link and LocalChar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door_state.h"
#include "kit/core/text_sink.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/avatar_filter.h"
#include "kit/term/link.h"
#include "kit/term/local_ansi.h"
#include "kit/term/local_console.h"
#include "platform/testing/test_platform.h"

namespace tiva {

// The output path without control codes, stop keys and polls. Keeps each
// write statement; while `stopped`, drops every character as stopped
// output does (the cursor then never moves).
class EmulationPipeline : public TextSink {
 public:
  explicit EmulationPipeline(DoorState& state) : state_(state) {}
  void Write(std::string_view text) override {
    writes.emplace_back(text);
    if (stopped) return;
    for (const char c : text) {
      const Text<> out = AvatarFilter(state_, static_cast<std::uint8_t>(c));
      SendText(state_, out);
      for (const char o : out.view()) LocalChar(state_, static_cast<std::uint8_t>(o));
    }
  }

  std::vector<std::string> writes;
  bool stopped = false;

 private:
  DoorState& state_;
};

enum class Terminal : std::uint8_t { kPlain, kAnsi, kAvatar };

// A started door with a remote caller on COM1.
struct TermDoor {
  TermDoor() {
    state.output.SavedOutput = &console;
    state.output.StdOut = &pipeline;
    SetComPort(state, 0);
    OpenLink(state);
    state.DoorStarted = true;
    SetTerminal(Terminal::kAnsi);
  }
  void SetTerminal(Terminal terminal) {
    state.output.AnsiOn = terminal == Terminal::kAnsi;
    state.output.AvatarOn = terminal == Terminal::kAvatar;
  }
  // What the caller received so far; the next call sees only newer bytes.
  std::string TakeSent() {
    std::string sent = test.serial.sent;
    test.serial.sent.clear();
    return sent;
  }
  // Row `row` (1-based) of the local screen as 80 characters.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>(test.screen.CharAt(c, row - 1));
    return text;
  }
  // One text as one write statement, or byte by byte as many.
  void Feed(std::string_view text, bool byte_by_byte) {
    if (!byte_by_byte) {
      pipeline.Write(text);
      return;
    }
    for (const char c : text) pipeline.Write(std::string_view(&c, 1));
  }

  TestPlatform test;
  HookedDoorState state{test.platform};
  LocalConsole console{state};
  EmulationPipeline pipeline{state};
};

}  // namespace tiva
