#include "kit/run/kit_init.h"

#include "kit/bbsfiles/bbs_types.h"
#include "kit/core/door_files.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks.h"
#include "kit/util/path_text.h"

namespace tiva {

namespace {

void FindDirectories(DoorState& state) {
  Files& files = *state.platform.files;
  // The folder the host says the program was started from, else the
  // running binary's, until the door's main says how it was started
  // (RunDoorOnHost): TIVA_DOOR_DIR counts from the first.
  if (!state.platform.program_folder.empty()) {
    SetDoorPlaces(state, state.platform.program_folder, false, state.files.DoorName);
  } else {
    const IoValue<std::string> program = files.ProgramPath();
    if (!program.ok()) RunError(program.error);
    SetDoorPlaces(state, DirectoryOf(program.value), false, state.files.DoorName);
  }

  const IoValue<std::string> current = files.CurrentDirectory();
  if (!current.ok()) RunError(current.error);
  state.files.StartDir = current.value;
  state.files.CurrentDir = PathWithBackslash(state.files.StartDir);
}

}  // namespace

void KitInit(DoorState& state) {
  FindDirectories(state);
  InstallKitHooks(state);
  InstallKitDoorHooks(state);

  state.call.SysopKeysEnabled = true;
  state.keys.InactivityEnabled = true;
  state.call.TimeFrozen = false;

  state.files.BbsTypes.resize(1);
  state.files.BbsTypes[0].detect = nullptr;
  state.files.BbsTypes[0].write_back = [] {};
  state.files.BbsTypes[0].name = "RA v2.00";
  state.files.BbsTypeSelection = 0;
  RegisterDropFileTypes(state);

  state.files.DorInfoPort = 0;
  state.NodeNumber = 1;
}

}  // namespace tiva
