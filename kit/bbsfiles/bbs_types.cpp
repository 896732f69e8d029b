#include "kit/bbsfiles/bbs_types.h"

#include "kit/bbsfiles/door32_sys.h"

namespace tiva {

void RegisterDropFileTypes(DoorState& state) {
  BbsType door32;
  door32.detect = [&state] { return DetectDoor32Sys(state, DropFileDirectory(state)); };
  // DOOR32.SYS has nothing to write back.
  door32.write_back = [] {};
  door32.name = "DOOR32.SYS";
  state.files.BbsTypes.push_back(std::move(door32));
}

std::string DropFileDirectory(const DoorState& state) { return state.files.CurrentDir; }

}  // namespace tiva
