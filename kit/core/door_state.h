// door_state.h — DoorState: the kit's one shared state for the whole run,
// with the defaults it has when the program is loaded. Its fields come in
// groups, one for each part of the kit that owns them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/call_state.h"
#include "kit/core/files_state.h"
#include "kit/core/key_state.h"
#include "kit/core/layer_hooks.h"
#include "kit/core/link_state.h"
#include "kit/core/output_state.h"
#include "kit/core/text_state.h"
#include "platform/platform.h"

namespace tiva {

struct DoorState {
  explicit DoorState(Platform& p) : platform(p) {}
  DoorState(const DoorState&) = delete;
  DoorState& operator=(const DoorState&) = delete;

  Platform& platform;

  // The run as a whole.
  bool DoorStarted = false;
  // Set once an ending is under way (the exit handler, a lock-out): polls
  // then skip the call monitor, the sysop keys and the inactivity check, so
  // nothing ends the program a second time before the drop file is back.
  bool Exiting = false;
  bool LocalMode = false;
  std::uint8_t NodeNumber = 0;
  // Environment detection.
  std::uint16_t ScreenSegment = 0xB800;
  bool MultitaskerPresent = false;
  // Things the sysop should read once the terminal is back (printed to the
  // error stream after the run).
  std::vector<std::string> HostNotices;
  // The calls each layer makes to the layers above it.
  LayerHooks hooks;

  LinkState link;      // the caller's link (kit/term)
  KeyState keys;       // key buffers and inactivity (kit/input)
  OutputState output;  // standard output and both screens (kit/term)
  CallState call;      // call monitor, status line, sysop keys (kit/call)
  TextState text;      // language, display files, control codes (kit/text)
  FilesState files;    // the BBS's files and their images (kit/bbsfiles)
};

// True when output has been stopped (StopKeys begins with NUL). The output
// path and the stop keys both ask, so the answer lives with the state.
inline bool OutputStopped(const DoorState& state) {
  return !state.text.StopKeys.empty() && state.text.StopKeys.Byte(0) == 0;
}

}  // namespace tiva
