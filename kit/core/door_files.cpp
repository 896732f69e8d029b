#include "kit/core/door_files.h"

#include <algorithm>

#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"

namespace tiva {

namespace {

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && !folder.ends_with('/') && !folder.ends_with('\\')) folder += '/';
  return folder;
}

void AddPlace(std::vector<std::string>& places, std::string folder) {
  folder = WithSeparator(std::move(folder));
  if (folder.empty() || std::find(places.begin(), places.end(), folder) != places.end()) return;
  places.push_back(std::move(folder));
}

// True when `path` names something, whatever it is: a directory, a device
// or a link that leads nowhere in the file's place is found, so that the
// door's reading of it reports what is wrong instead of looking further.
bool IsThere(DoorState& state, const std::string& path) {
  Files* files = state.platform.files;
  if (files == nullptr) return false;
  if (files->Exists(path)) return true;
  const IoValue<FileHandle> opened = files->Open(path, open_mode::kRead | open_mode::kDenyNone);
  if (opened.ok()) {
    (void)files->Close(opened.value);  // opened to look only
    return true;
  }
  if (opened.error == dos_error::kFileNotFound) return false;
  if (opened.error != dos_error::kPathNotFound) return true;
  // "Path not found" is a missing folder, or a name that leads nowhere in
  // a folder that is there.
  const std::size_t separator = path.find_last_of("\\/");
  return separator != std::string::npos && separator > 0 && files->Exists(path.substr(0, separator));
}

}  // namespace

std::string_view SystemConfigFolder() {
#ifdef TIVA_SYSTEM_CONFIG_DIR
  return TIVA_SYSTEM_CONFIG_DIR;
#else
  return "/etc";
#endif
}

void SetDoorPlaces(DoorState& state, std::string_view program_folder, bool program_on_path, std::string_view door_name,
                   std::string_view system_folder) {
  FilesState& files = state.files;
  files.DoorName = std::string(door_name);
  files.DoorPlaces.clear();
  AddPlace(files.DoorPlaces, std::string(program_folder));
  if (state.platform.environment != nullptr) {
    if (const std::optional<std::string> setting = state.platform.environment->Get("TIVA_DOOR_DIR"))
      AddPlace(files.DoorPlaces, *setting);
  }
  if (!system_folder.empty() && !door_name.empty())
    AddPlace(files.DoorPlaces, WithSeparator(std::string(system_folder)) + std::string(door_name));

  const auto exists = [&state](const std::string& folder) {
    if (state.platform.files == nullptr) return false;
    return state.platform.files->Exists(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder);
  };
  const std::size_t first_choice = program_on_path && !program_folder.empty() ? 1 : 0;
  files.ProgramDir = files.DoorPlaces.empty() ? std::string() : files.DoorPlaces.front();
  for (std::size_t index = first_choice; index < files.DoorPlaces.size(); ++index) {
    if (exists(files.DoorPlaces[index])) {
      files.ProgramDir = files.DoorPlaces[index];
      break;
    }
  }
}

DoorFileSearch FindDoorFile(DoorState& state, std::string_view name) {
  DoorFileSearch search;
  const bool has_folder = name.find_first_of("\\/") != std::string_view::npos;
  std::vector<std::string> candidates;
  if (has_folder || state.files.DoorPlaces.empty()) {
    candidates.emplace_back(has_folder ? std::string(name) : state.files.ProgramDir + std::string(name));
  } else {
    for (const std::string& place : state.files.DoorPlaces) candidates.push_back(place + std::string(name));
  }
  for (std::string& candidate : candidates) {
    search.tried.push_back(candidate);
    if (IsThere(state, candidate)) {
      search.path = std::move(candidate);
      break;
    }
  }
  return search;
}

std::string DoorFileMissingText(std::string_view name, const DoorFileSearch& search) {
  std::string text = std::string(name) + " was not found: looked for ";
  for (std::size_t index = 0; index < search.tried.size(); ++index) {
    if (index > 0) text += index + 1 == search.tried.size() ? " and " : ", ";
    text += search.tried[index];
  }
  return text;
}

std::string RequireDoorFile(DoorState& state, std::string_view name) {
  DoorFileSearch search = FindDoorFile(state, name);
  if (search.found()) return std::move(search.path);
  NoteHostProblem(state, DoorFileMissingText(name, search));
  RunError(dos_error::kFileNotFound, search.tried.front());
}

}  // namespace tiva
