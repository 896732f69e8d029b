#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/ascii_case.h"

namespace tiva {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<std::string_view> SplitComponents(std::string_view rest) {
  std::vector<std::string_view> components;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    if (!component.empty() && component != ".") components.push_back(component);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
  }
  return components;
}

// Where lookups begin: the drive's host directory, the root, or the
// current directory (empty).
struct Start {
  std::string directory;
  // On a mapped drive ".." stops at the drive's root, as on DOS; a host
  // path keeps its ".." for the host to follow.
  bool clamps_parent = false;
};

IoValue<Start> BaseDirectory(std::string_view& path, const Environment& environment) {
  if (HasDriveLetter(path)) {
    const std::string name = std::string("TIVA_DRIVE_") + AsciiUpper(path[0]);
    const std::optional<std::string> directory = environment.Get(name);
    if (!directory || directory->empty()) return IoValue<Start>::Fail(dos_error::kPathNotFound);
    // "C:NAME" would be relative to drive C's current directory; a drive
    // here has only its root, so both forms start there.
    path.remove_prefix(2);
    return {{*directory, true}};
  }
  if (IsSeparator(path.front())) return {{"/", false}};
  return {{"", false}};
}

int LookupError(int host_error) {
  return host_error == EACCES ? dos_error::kAccessDenied : dos_error::kPathNotFound;
}

// The name under which `name` exists in `directory`. Error 2 when the
// directory exists but holds no such entry.
IoValue<std::string> FindEntry(const std::string& directory, std::string_view name) {
  struct stat info {};
  if (stat(JoinHostPath(directory, name).c_str(), &info) == 0) return {std::string(name)};
  if (errno != ENOENT) return IoValue<std::string>::Fail(LookupError(errno));

  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return IoValue<std::string>::Fail(LookupError(errno));
  std::optional<std::string> best;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (EqualsIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  closedir(listing);
  if (!best) return IoValue<std::string>::Fail(dos_error::kFileNotFound);
  return {*best};
}

// The names found so far under where the lookup began.
struct Walk {
  std::string base;
  std::vector<std::string> names;

  std::string Path() const {
    std::string path = base;
    for (const std::string& name : names) path = JoinHostPath(path, name);
    return path;
  }
  // Goes back to the directory that holds the last name; at the start it
  // stays there. False when the last name is not a directory.
  bool StepUp() {
    if (names.empty()) return true;
    struct stat info {};
    if (stat(Path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    names.pop_back();
    return true;
  }
};

}  // namespace

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
}

bool IsRootedPath(std::string_view path) {
  return HasDriveLetter(path) || (!path.empty() && IsSeparator(path.front()));
}

std::string JoinHostPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

IoValue<std::string> ResolveHostPath(std::string_view path, const Environment& environment,
                                     FinalComponent final_component) {
  if (const auto nul = path.find('\0'); nul != std::string_view::npos) path = path.substr(0, nul);
  if (path.empty()) return IoValue<std::string>::Fail(dos_error::kPathNotFound);

  const IoValue<Start> start = BaseDirectory(path, environment);
  if (!start.ok()) return IoValue<std::string>::Fail(start.error);
  Walk walk{start.value.directory, {}};

  const std::vector<std::string_view> components = SplitComponents(path);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    if (start.value.clamps_parent && components[i] == "..") {
      if (!walk.StepUp()) return IoValue<std::string>::Fail(dos_error::kPathNotFound);
      continue;
    }
    const IoValue<std::string> found = FindEntry(walk.Path(), components[i]);
    if (found.ok()) {
      walk.names.push_back(found.value);
    } else if (found.error != dos_error::kFileNotFound) {
      return found;
    } else if (!last) {
      return IoValue<std::string>::Fail(dos_error::kPathNotFound);
    } else if (final_component == FinalComponent::kMayBeNew) {
      walk.names.emplace_back(components[i]);
    } else {
      return found;
    }
  }
  std::string host = walk.Path();
  if (host.empty()) host = ".";
  return {host};
}

}  // namespace tiva
