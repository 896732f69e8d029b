// bbs_detect.h — finding the BBS that started the door and reading its
// configuration (Config.RA, Modem.RA) into the shared images.
#pragma once

#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// True when `name` exists in the current directory, or else in the
// directory named by the environment variable `variable`.
bool FileExists(DoorState& state, std::string_view name, std::string_view variable);

// Sets BbsKind, SystemDir, the images, ExitInfoPath and the BbsTypes
// selection: RemoteAccess through Config.RA first, then each registered
// type in order. Ends the program (exit code 0, after a message) when no
// BBS is found or Config.RA is too old.
void DetectBbs(DoorState& state);

// Reads Config.RA and Modem.RA (from CurrentDir, else SystemDir) and takes
// SystemDir and, for a single-node system, ExitInfoPath from them. A
// Config.RA older than 2.00 sets BbsKind to none. A file that cannot be
// opened gets a message and leaves its image as it was; an I/O error while
// reading is a run-time error.
void ReadBbsConfig(DoorState& state);

}  // namespace tiva
