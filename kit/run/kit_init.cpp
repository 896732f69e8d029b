#include "kit/run/kit_init.h"

#include "kit/core/program_end.h"
#include "kit/util/path_text.h"

namespace tiva {

namespace {

void FindDirectories(DoorState& state) {
  Files& files = *state.platform.files;
  const IoValue<std::string> program = files.ProgramPath();
  if (!program.ok()) RunError(program.error);
  state.ProgramDir = DirectoryOf(program.value);

  const IoValue<std::string> current = files.CurrentDirectory();
  if (!current.ok()) RunError(current.error);
  state.StartDir = current.value;
  state.CurrentDir = PathWithBackslash(state.StartDir);
}

}  // namespace

void KitInit(DoorState& state) {
  FindDirectories(state);

  for (auto& handler : state.SysopKeyTable) handler = nullptr;

  state.SysopKeysEnabled = true;
  state.InactivityEnabled = true;
  state.TimeFrozen = false;

  state.BbsTypes.resize(1);
  state.BbsTypes[0].detect = nullptr;
  state.BbsTypes[0].write_back = [] {};
  state.BbsTypes[0].name = "RA v2.00";
  state.BbsTypeSelection = 0;

  state.SendHook = nullptr;
  state.RunProgramHook = nullptr;

  state.DorInfoPort = 0;
  state.NodeNumber = 1;
}

}  // namespace tiva
