#include "kit/core/door_data.h"

#include <optional>

namespace tiva {

namespace {

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

}  // namespace

const std::string& DoorFolder(const DoorState& state) { return state.files.ProgramDir; }

IoResult OpenDoorTextFile(DoorState& state, std::string_view name, DosTextReader& reader, DoorFileSearch* search) {
  DoorFileSearch found = FindDoorFile(state, name);
  const bool there = found.found();
  const std::string path = found.path;
  if (search != nullptr) *search = std::move(found);
  if (!there) return IoResult{dos_error::kFileNotFound};
  return reader.Open(path);
}

std::string_view SystemStateFolder() {
#ifdef TIVA_SYSTEM_STATE_DIR
  return TIVA_SYSTEM_STATE_DIR;
#else
  return "/var/lib";
#endif
}

std::string DoorDataFolder(DoorState& state) {
  if (state.platform.environment != nullptr) {
    if (const std::optional<std::string> setting = state.platform.environment->Get("TIVA_DOOR_DATA");
        setting && !setting->empty()) {
      return WithSeparator(*setting);
    }
  }
  const FilesState& files = state.files;
  if (!files.DoorName.empty()) {
    const std::string system_place = WithSeparator(std::string(SystemConfigFolder())) + files.DoorName + "/";
    if (files.ProgramDir == system_place) {
      return WithSeparator(std::string(SystemStateFolder())) + files.DoorName + "/";
    }
  }
  return files.ProgramDir;
}

std::string DoorDataPath(DoorState& state, std::string_view name) { return DoorDataFolder(state) + std::string(name); }

}  // namespace tiva
