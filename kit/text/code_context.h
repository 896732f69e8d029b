// code_context.h — what each family of control codes works with: the door
// whose data it inserts, the expander state it changes, and whether it
// carries out its actions or only says what it would insert.
#pragma once

#include "kit/core/control_code_state.h"
#include "kit/core/door_state.h"

namespace tiva {

enum class CodeMode : bool {
  kAct,      // the real expander: colours, moves, waits and displays happen
  kMeasure,  // a copy of the state: only the inserted text counts
};

// One expansion step: whose data, which state, and whether to act.
struct CodeContext {
  DoorState& state;
  ControlCodeState& codes;  // state.text.Codes when acting, a copy when measuring
  CodeMode mode;

  bool Acting() const { return mode == CodeMode::kAct; }
  // Actions text from outside may not trigger: commands, files, hang-up.
  bool MayTakeGuardedAction() const { return Acting() && !codes.restricted; }
};

}  // namespace tiva
