// bbs_types.h — the BBS types the kit knows besides RemoteAccess, entered
// in BbsTypes after its entry 0 and tried in order when no Config.RA is
// found.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// Appends the kit's further BBS types to BbsTypes: DOOR32.SYS, then
// DOOR.SYS, then DORINFOn.DEF standing alone.
void RegisterDropFileTypes(DoorState& state);

// Where the further type whose file is `name` looks for it: the drop file
// the command line named, unless that is another kind's (EXITINFO.BBS,
// DORINFOn.DEF, DOOR.SYS, DOOR32.SYS by name), else `name` in CurrentDir.
std::string DropFilePathFor(const DoorState& state, std::string_view name);

}  // namespace tiva
