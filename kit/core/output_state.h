// output_state.h — what the output side keeps: where standard output goes,
// the colours of both screens, the terminal emulations the caller has, the
// local screen's half-read codes, and the hooks the output path calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "kit/core/local_emulation_state.h"
#include "kit/core/text_sink.h"
#include "kit/util/text.h"

namespace tiva {

struct OutputState {
  // Standard output: the local screen until the door device is installed.
  TextSink* StdOut = nullptr;
  TextSink* SavedOutput = nullptr;
  bool StreamsSaved = false;
  // The door device once installed (StdOut then points at it); kept for
  // the whole run, since the exit handler still writes through it.
  std::unique_ptr<TextSink> OutputDevice;

  // Light grey on black, what a PC console starts with, so that messages
  // shown before StartDoor are readable.
  std::uint8_t CurrentAttr = 7;
  std::uint8_t RemoteAttr = 0;
  bool AnsiOn = false;
  bool AvatarOn = false;
  bool InsertMode = false;             // AVATAR insert mode of the local screen
  LocalEmulationState LocalEmulation;  // ANSI/AVATAR codes half read on the local screen

  // The control-code expander: the text written in place of one character
  // that left the AVATAR filter. Empty: every character stands for itself.
  std::function<Text<>(std::uint8_t ch)> ExpandCodeChar;
  // What the expander would insert for a Ctrl-F or Ctrl-K `code` followed
  // by `ch`, worked out on a copy of its state and without carrying out any
  // action; centred lines are measured with it. Whoever installs
  // ExpandCodeChar installs this too. Empty: the code measures as its two
  // characters, which is how an empty ExpandCodeChar shows it.
  std::function<Text<>(std::uint8_t code, std::uint8_t ch)> MeasureCodeChar;
  // How many of the first characters of a text the expander would hand on
  // as they are, doing nothing else, so the output may send and show them
  // in one step. Whoever installs ExpandCodeChar installs this too. Empty:
  // none is, unless ExpandCodeChar is empty too.
  std::function<std::size_t(std::string_view text)> PlainCodeRun;

  // The layers above the output path, reached through hooks the start-up
  // installs: the key poll run after every transfer, and the stop-key check
  // (true when a stop key was pressed). Empty: nothing is polled or checked.
  std::function<bool()> KeyPollHook;
  std::function<bool()> StopKeyHook;
  // Run at the end of every ClearScreen that reaches the caller, to show
  // on the fresh screen what other nodes left for this one. Empty: nothing.
  std::function<void()> NodeMessageHook;
  // Draws status page `page` (a page plus 10 forces the redraw), for a
  // restored whole screen; the status line lives above the output side.
  // Empty: nothing is drawn.
  std::function<void(std::uint8_t page)> StatusPageHook;
};

}  // namespace tiva
