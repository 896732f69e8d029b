// kit_hooks.h — wiring the kit's layers together: the hooks through which a
// lower layer reaches one above it (the output path polling keys and
// checking stop keys, the clear screen showing node messages, dates and
// the log asking for prompts, a restored screen redrawing the status
// line, the host notes writing to the log).
#pragma once

#include "kit/core/door_state.h"

namespace tiva {

// Points every such hook at the kit's own function. KitInit runs it; tests
// that build a state without KitInit may run it themselves.
void InstallKitHooks(DoorState& state);

}  // namespace tiva
