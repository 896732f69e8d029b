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
};

}  // namespace tiva
