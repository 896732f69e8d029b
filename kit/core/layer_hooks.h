// layer_hooks.h — the calls each layer makes to the layers above it, one
// small table per layer. A lower layer never includes a higher one; where
// it must reach up (the output path polling keys, a clear screen showing
// node messages, a date asking for a month's name), it calls its table.
// kit/run fills every table in one place (kit_hooks.cpp); an empty entry
// means the layer does without (nothing polled, nothing logged, ...). These
// are the kit's own wiring: a door sets the hooks of its own (docs/hooks.md)
// and leaves these alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kit/util/text.h"

namespace tiva {

// What kit/core calls above itself.
struct CoreHooks {
  // Writes one line to the BBS's system log (kit/node).
  std::function<void(std::string_view text)> Log;
  // Ticks until the call monitor (kit/call) next has something to do (a
  // minute counted, the inactivity check, the status clock), so an idle
  // wait can sleep that long.
  std::function<std::uint32_t()> TicksToNextEvent;
};

// What kit/node calls above itself.
struct NodeHooks {
  // Prompt `number` of the caller's language (kit/text); empty texts
  // without it.
  std::function<Text<>(std::uint16_t number)> Prompt;
};

// What kit/term, the output path, calls above itself.
struct TermHooks {
  // The key poll run after every transfer (kit/input).
  std::function<bool()> KeyPoll;
  // True when a stop key was pressed (kit/text).
  std::function<bool()> StopKeyPressed;
  // Run at the end of every ClearScreen that reaches the caller, to show
  // on the fresh screen what other nodes left for this one (kit/text).
  std::function<void()> ShowNodeMessages;
  // Draws status page `page` (a page plus 10 forces the redraw), for a
  // restored whole screen (kit/call).
  std::function<void(std::uint8_t page)> ShowStatusPage;

  // The control-code expander (kit/text): the text written in place of one
  // character that left the AVATAR filter. Empty: every character stands
  // for itself.
  std::function<Text<>(std::uint8_t ch)> ExpandCodeChar;
  // What the expander would insert for a Ctrl-F or Ctrl-K `code` followed
  // by `ch`, worked out on a copy of its state and without carrying out any
  // action; centred lines are measured with it. Installed with
  // ExpandCodeChar. Empty: the code measures as its two characters, which
  // is how an empty ExpandCodeChar shows it.
  std::function<Text<>(std::uint8_t code, std::uint8_t ch)> MeasureCodeChar;
  // How many of the first characters of a text the expander would hand on
  // as they are, doing nothing else, so the output may send and show them
  // in one step. Installed with ExpandCodeChar. Empty: none is, unless
  // ExpandCodeChar is empty too.
  std::function<std::size_t(std::string_view text)> PlainCodeRun;
};

struct LayerHooks {
  CoreHooks core;
  NodeHooks node;
  TermHooks term;
};

}  // namespace tiva
