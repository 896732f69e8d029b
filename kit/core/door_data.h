// door_data.h — a door's own files as a door author reaches them: the
// folder the kit found the door in, its text files (a configuration file,
// say) opened by name with the DOS text reader, and the folder its own
// records are kept in.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/door_files.h"
#include "kit/core/door_state.h"
#include "kit/util/dos_text_reader.h"
#include "platform/io_result.h"

namespace tiva {

// The folder the kit found the door's files in (ProgramDir, door_files.h),
// ending in a separator; empty before KitInit has run.
[[nodiscard]] const std::string& DoorFolder(const DoorState& state);

// Finds `name` among the door's places as FindDoorFile does and opens it for
// reading in `reader`. Error 2 when no place holds it (`search`, when given,
// then lists every path looked at, for the sysop); otherwise the open's
// error (0: open, lines may be read).
[[nodiscard]] IoResult OpenDoorTextFile(DoorState& state, std::string_view name, DosTextReader& reader,
                                        DoorFileSearch* search = nullptr);

// The folder a door keeps its own records in, ending in a separator: the
// setting TIVA_DOOR_DATA when it is set; else, for a door whose folder is
// its one under the system's configuration folder (an installed door,
// /etc/<door>/), its folder under the system's state folder
// (/var/lib/<door>/), since configuration is no place for records; else the
// door's folder. The kit makes no folder: the sysop or the package does.
[[nodiscard]] std::string DoorDataFolder(DoorState& state);

// DoorDataFolder + `name`.
[[nodiscard]] std::string DoorDataPath(DoorState& state, std::string_view name);

// The system's state folder the kit was built for (/var/lib for an install
// under /usr).
[[nodiscard]] std::string_view SystemStateFolder();

}  // namespace tiva
