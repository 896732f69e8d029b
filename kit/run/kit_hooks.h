// kit_hooks.h — wiring the kit's layers together: the hooks through which a
// lower layer reaches one above it (the output path polling keys and
// checking stop keys, the clear screen showing node messages, dates and
// the log asking for prompts, a restored screen redrawing the status
// line, the host notes writing to the log).
#pragma once

#include "kit/core/door_state.h"

namespace tiva {

// Points every such hook (state.hooks) at the kit's own function, except the
// control-code expander's. KitInit runs it; tests that build a state
// without KitInit may run it themselves.
void InstallKitHooks(DoorState& state);

// The hooks a door may replace, as KitInit leaves them for the door's main
// block: the sysop's hot keys in SysopKeyTable (the call's keys, the shell
// and function keys, the chat), SendHook and RunProgramHook empty.
void InstallKitDoorHooks(DoorState& state);

// Makes the control-code expander the door's output's: fills
// state.hooks.term.ExpandCodeChar, MeasureCodeChar and PlainCodeRun.
// StartDoor runs it once the door device is in place; the state must
// outlive the door's output.
void InstallCodeExpander(DoorState& state);

// The kit's defaults for the hooks a door may replace: the time-left
// warnings and the inactivity timeout (default_hooks.h). StartDoor runs it.
void InstallDefaultDoorHooks(DoorState& state);

}  // namespace tiva
