// text_state.h — what the text side keeps: the caller's language, display
// files, the control-code expander's codes under way, the stop keys, the
// messages from other nodes, and the prompt hook the layers below the
// language reach prompts through.
#pragma once

#include <cstdint>
#include <functional>

#include "kit/core/control_code_state.h"
#include "kit/core/display_state.h"
#include "kit/core/language_state.h"
#include "kit/core/node_message_state.h"
#include "kit/util/text.h"

namespace tiva {

struct TextState {
  // The caller's language: options, record and the open language file.
  LanguageState Language;
  // Display files: the running display and the defaults for code-started ones.
  DisplayState Display;
  // The control-code expander: codes under way and its kit options.
  ControlCodeState Codes;
  // Keys that stop output; a NUL in front means output has been stopped.
  Text<> StopKeys;
  // Messages from other nodes: whether they are being shown, and a file
  // left alone.
  NodeMessageState NodeMessages;
};

}  // namespace tiva
