// control_code_state.h — what the control-code expander keeps from one
// character to the next for the whole run, and its two kit options. A
// code may be split across any number of writes, so all of it lives here
// rather than in a call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/util/text.h"

namespace tiva {

// The longest backtick code: backtick, letter, up to seven argument
// characters and the colon (D with two three-digit numbers fits exactly).
inline constexpr std::size_t kCodeBufferSize = 10;
// The marker "x" and two hexadecimal digits.
inline constexpr std::size_t kHexColourBufferSize = 3;
// The marker and three decimal digits.
inline constexpr std::size_t kPromptNumberBufferSize = 4;
// The marker and at most 80 characters of a command line or a file name.
inline constexpr std::size_t kCommandBufferSize = 81;
inline constexpr std::size_t kFileNameBufferSize = 81;

// How deep displays started by the Ctrl-K file code may nest; a file that
// shows itself would otherwise recurse until the stack runs out.
inline constexpr int kMaxCodeDisplayDepth = 4;

// The expander's state and options, in DoorState::Codes for the whole run;
// changed only by the expander (and RestrictedCodes around foreign text).
struct ControlCodeState {
  // Kit options: a door may change them; the kit never does.
  bool BacktickCodes = true;  // backtick codes are recognised
  bool ControlCodes = true;   // Ctrl-F, Ctrl-K and the single control characters are

  // The backtick code collected so far; when not empty it begins with the
  // backtick.
  Text<kCodeBufferSize> CodeBuffer;
  bool CtrlFPending = false;  // the previous character was Ctrl-F
  bool CtrlKPending = false;  // the previous character was Ctrl-K
  // Collecting buffers: armed when they hold the marker "x" and whatever
  // has been appended after it; empty means not armed. Characters beyond
  // a buffer's room are not stored.
  Text<kHexColourBufferSize> HexColourBuffer;
  Text<kPromptNumberBufferSize> PromptNumberBuffer;
  Text<kCommandBufferSize> CommandBuffer;
  Text<kFileNameBufferSize> FileNameBuffer;

  // Set while text from outside the system (a node message) is shown: its
  // codes may set colours and insert data, but running commands, showing
  // files by name and hanging up are consumed and do nothing.
  bool restricted = false;
  // Displays started by the Ctrl-K file code that are running now.
  int code_display_depth = 0;
};

}  // namespace tiva
