// quibo.h — the door's main block: asks the caller whether to page the
// sysop, with an animated screen, until a key arrives from either side.
#pragma once

#include "kit/core/door_state.h"

namespace quibo {

inline constexpr std::string_view kDoorInfoLine1 =
    "   Vintrel's Presents 'Quibo' V1.1 - 'Is the SysOp in?' Door for RemoteAccess";
inline constexpr std::string_view kDoorInfoLine2 =
    "      Latest version on The Quibo Support BBS, phone +1-555-0142 (any speed)";

// Runs the door on a kit that KitInit has prepared.
void QuiboMain(tiva::DoorState& state);

}  // namespace quibo
