#include "kit/bbsfiles/bbs_types.h"

#include <memory>

#include "kit/bbsfiles/door32_sys.h"
#include "kit/bbsfiles/door_sys.h"
#include "kit/bbsfiles/dor_info_alone.h"
#include "kit/bbsfiles/drop_file_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

bool AnotherKindsName(const std::string& upper, std::string_view name) {
  if (upper == name) return false;
  if (upper == "EXITINFO.BBS" || upper == "DOOR.SYS" || upper == "DOOR32.SYS") return true;
  return upper.starts_with("DORINFO") && upper.ends_with(".DEF");
}

// A drop file named on the command line is of the kind its name says: a
// stale file of another kind beside it must not be taken instead.
bool NamedForAnotherKind(const DoorState& state, std::string_view name) {
  const std::string& named = state.files.DropFilePath;
  return !named.empty() && AnotherKindsName(UpperFileName(named), name);
}

}  // namespace

void RegisterDropFileTypes(DoorState& state) {
  BbsType door32;
  door32.detect = [&state] {
    return !NamedForAnotherKind(state, kDoor32SysName) &&
           DetectDoor32Sys(state, DropFilePathFor(state, kDoor32SysName));
  };
  // DOOR32.SYS has nothing to write back.
  door32.write_back = [] {};
  door32.written_back = false;
  door32.name = "DOOR32.SYS";
  state.files.BbsTypes.push_back(std::move(door32));

  BbsType door_sys;
  // The file that was read is the one written back.
  auto path = std::make_shared<std::string>();
  door_sys.detect = [&state, path] {
    if (NamedForAnotherKind(state, kDoorSysName)) return false;
    *path = DropFilePathFor(state, kDoorSysName);
    return DetectDoorSys(state, *path);
  };
  door_sys.write_back = [&state, path] { WriteBackDoorSys(state, *path); };
  door_sys.read_back = [&state, path] { ReadBackDoorSys(state, *path); };
  door_sys.name = "DOOR.SYS";
  state.files.BbsTypes.push_back(std::move(door_sys));

  BbsType dor_info;
  dor_info.detect = [&state] { return DetectDorInfoAlone(state); };
  // DORINFOn.DEF has no field a door gives back.
  dor_info.write_back = [] {};
  dor_info.written_back = false;
  dor_info.name = kDorInfoTypeName;
  state.files.BbsTypes.push_back(std::move(dor_info));
}

std::string DropFilePathFor(const DoorState& state, std::string_view name) {
  const std::string& named = state.files.DropFilePath;
  if (!named.empty() && !AnotherKindsName(UpperFileName(named), name)) return named;
  return state.files.CurrentDir + std::string(name);
}

}  // namespace tiva
