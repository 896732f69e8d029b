// door_files.h — where a door finds its own files (its control file,
// display files, default log, data): one rule for every door on the kit.
//
// The places, in order:
//   1. the folder of the program as the BBS started it (argv[0] as given,
//      a symbolic link not followed; a bare name: the PATH folder it was
//      found in), so a link or a copy in the BBS's door folder works;
//   2. the folder named by the setting TIVA_DOOR_DIR;
//   3. the door's folder under the system's configuration folder
//      (/etc/<door>/ for a door installed under /usr).
// ProgramDir is the door's folder among them: the first that exists, except
// that a PATH folder (which holds programs, not one door's files) gives way
// to a later place that exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

// The result of looking for one of the door's own files.
struct DoorFileSearch {
  std::string path;                // where it was found; empty when nowhere
  std::vector<std::string> tried;  // every path looked at, in order
  [[nodiscard]] bool found() const { return !path.empty(); }
};

// Looks for `name` in each of the door's places (state.files.DoorPlaces) in
// turn; the first that holds it wins. A name with a folder in it is taken
// as it stands.
[[nodiscard]] DoorFileSearch FindDoorFile(DoorState& state, std::string_view name);

// What the sysop reads when a file was not found: "quibo.ctl was not found:
// looked for /a/quibo.ctl, /b/quibo.ctl and /etc/quibo/quibo.ctl".
[[nodiscard]] std::string DoorFileMissingText(std::string_view name, const DoorFileSearch& search);

// The path of `name` among the door's places. When none holds it, the
// sysop is told every place looked at (error stream and system log) and the
// program ends with run-time error 2 on the first of them.
[[nodiscard]] std::string RequireDoorFile(DoorState& state, std::string_view name);

// The system's configuration folder the kit was built for (/etc for an
// install under /usr).
[[nodiscard]] std::string_view SystemConfigFolder();

// Fills state.files.DoorName, DoorPlaces and ProgramDir from the folder the
// program was started from (ending in a separator; empty when unknown),
// the setting TIVA_DOOR_DIR and `system_folder`/<door_name>/ (left out when
// either is empty). `program_on_path`: the program folder is a PATH folder.
void SetDoorPlaces(DoorState& state, std::string_view program_folder, bool program_on_path, std::string_view door_name,
                   std::string_view system_folder = SystemConfigFolder());

}  // namespace tiva
