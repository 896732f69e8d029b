// bbs_types.h — the BBS types the kit knows besides RemoteAccess, entered
// in BbsTypes after its entry 0 and tried in order when no Config.RA is
// found.
#pragma once

#include <string>

#include "kit/core/door_state.h"

namespace tiva {

// Appends the kit's further BBS types to BbsTypes: DOOR32.SYS.
void RegisterDropFileTypes(DoorState& state);

// The directory the further types look for their drop file in:
// CurrentDir.
std::string DropFileDirectory(const DoorState& state);

}  // namespace tiva
