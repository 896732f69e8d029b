#include "platform/host_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/directory_listing.h"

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

bool IsParent(std::string_view component) { return component == ".."; }

std::string DriveSetting(char letter) { return std::string("TIVA_DRIVE_") + AsciiUpper(letter); }

std::optional<std::string> CanonicalPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

std::size_t ComponentCount(std::string_view host_path) { return SplitComponents(host_path).size(); }

bool IsWithin(const std::string& path, const std::string& root) {
  if (root == "/" || path == root) return true;
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// How many directories the current directory lies below the root of the
// mapped drive that holds it (the nearest root, when drives nest);
// nothing when it lies on no mapped drive.
std::optional<std::size_t> DepthOnMappedDrive(const Environment& environment) {
  const std::optional<std::string> current = CanonicalPath(".");
  if (!current) return std::nullopt;
  std::optional<std::size_t> depth;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> directory = environment.Get(DriveSetting(letter));
    if (!directory || directory->empty()) continue;
    const std::optional<std::string> root = CanonicalPath(*directory);
    if (!root || !IsWithin(*current, *root)) continue;
    const std::size_t below = ComponentCount(*current) - ComponentCount(*root);
    if (!depth || below < *depth) depth = below;
  }
  return depth;
}

// Where lookups begin: the drive's host directory, the root, or the
// current directory (empty).
struct Start {
  std::string directory;
  // On a mapped drive ".." stops at the drive's root, as on DOS: a
  // relative path there may climb as far as the current directory lies
  // below that root. A host path keeps its ".." for the host to follow.
  bool clamps_parents = false;
  std::size_t room_above = 0;
};

IoValue<Start> BaseDirectory(std::string_view& path, const Environment& environment) {
  if (HasDriveLetter(path)) {
    const std::optional<std::string> directory = environment.Get(DriveSetting(path[0]));
    if (!directory || directory->empty()) return IoValue<Start>::Fail(dos_error::kPathNotFound);
    // "C:NAME" would be relative to drive C's current directory; a drive
    // here has only its root, so both forms start there.
    path.remove_prefix(2);
    return {{*directory, true, 0}};
  }
  if (IsSeparator(path.front())) return {{"/", false, 0}};
  const std::vector<std::string_view> components = SplitComponents(path);
  if (std::none_of(components.begin(), components.end(), IsParent)) return {{"", false, 0}};
  const std::optional<std::size_t> depth = DepthOnMappedDrive(environment);
  return {{"", depth.has_value(), depth.value_or(0)}};
}

int LookupError(int host_error) { return host_error == EACCES ? dos_error::kAccessDenied : dos_error::kPathNotFound; }

// What one lookup has asked the system already, so that no step of it
// asks twice.
struct Asked {
  // The whole path as spelt is missing: so is the next name looked for,
  // in the directory the exact names before it lead to.
  bool exact_missing = false;
  // The stat of the directory the next name is looked for in.
  std::optional<struct stat> directory;
  // What the system said of the last name found, when it was asked.
  std::optional<struct stat> found;
};

// The name under which `name` exists in `directory`. Error 2 when the
// directory exists but holds no such entry.
IoValue<std::string> FindEntry(const std::string& directory, std::string_view name, Asked& asked) {
  asked.found.reset();
  const bool known_missing = std::exchange(asked.exact_missing, false);
  const std::optional<struct stat> known_directory = std::exchange(asked.directory, std::nullopt);
  if (!known_missing) {
    struct stat found {};
    if (stat(JoinHostPath(directory, name).c_str(), &found) == 0) {
      asked.found = found;
      return {std::string(name)};
    }
    if (errno != ENOENT) return IoValue<std::string>::Fail(LookupError(errno));
  }

  struct stat info {};
  if (known_directory) {
    info = *known_directory;
  } else if (stat(directory.empty() ? "." : directory.c_str(), &info) != 0) {
    return IoValue<std::string>::Fail(LookupError(errno));
  }
  int listing_error = 0;
  std::optional<std::string> match = NameIgnoringCase(directory, info, name, listing_error);
  if (listing_error != 0) return IoValue<std::string>::Fail(LookupError(listing_error));
  if (!match) return IoValue<std::string>::Fail(dos_error::kFileNotFound);
  return {std::move(*match)};
}

// The names found so far under where the lookup began.
struct Walk {
  std::string base;
  // A relative walk may begin with ".." names, up to its room above.
  std::vector<std::string> names;
  std::size_t room_above = 0;

  std::string Path() const {
    std::string path = base;
    for (const std::string& name : names) path = JoinHostPath(path, name);
    return path;
  }
  // Goes back to the directory that holds the last name, or climbs above
  // the start while there is room; else stays. False when the last name is
  // not a directory.
  bool StepUp() {
    if (!names.empty() && !IsParent(names.back())) {
      struct stat info {};
      if (stat(Path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
      names.pop_back();
    } else if (room_above > 0) {
      names.emplace_back("..");
      --room_above;
    }
    return true;
  }
};

// Most paths name their directories exactly as they are spelt on
// disk: when the directories before the last name exist just as given,
// one stat says so for all of them, where the walk would ask once per
// name. How many of `components` were taken into `walk` that way; the
// directory's stat is kept in `asked` for the last name's lookup.
std::size_t TakeExactDirectories(Walk& walk, const std::vector<std::string_view>& components, bool clamps_parents,
                                 Asked& asked) {
  if (components.size() < 2) return 0;
  const std::size_t count = components.size() - 1;
  // A clamped ".." is not the host's: only the walk knows where it leads.
  if (clamps_parents &&
      std::any_of(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(count), IsParent)) {
    return 0;
  }
  std::string directory = walk.Path();
  for (std::size_t i = 0; i < count; ++i) directory = JoinHostPath(directory, components[i]);
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  for (std::size_t i = 0; i < count; ++i) walk.names.emplace_back(components[i]);
  asked.directory = info;
  return count;
}

// The whole path as spelt, when it exists just so (the usual case): one
// stat answers for every name in it. Nothing when it does not; then
// `asked` notes a path that is simply missing.
std::optional<std::string> ExactPath(const Walk& start, const std::vector<std::string_view>& components,
                                     bool clamps_parents, Asked& asked) {
  if (components.empty()) return std::nullopt;
  if (clamps_parents && std::any_of(components.begin(), components.end(), IsParent)) return std::nullopt;
  std::string path = start.Path();
  for (const std::string_view component : components) path = JoinHostPath(path, component);
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    asked.found = info;
    return path;
  }
  asked.exact_missing = errno == ENOENT;
  return std::nullopt;
}

}  // namespace

bool HasDriveLetter(std::string_view path) { return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]); }

bool IsRootedPath(std::string_view path) {
  return HasDriveLetter(path) || (!path.empty() && IsSeparator(path.front()));
}

std::string JoinHostPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string ClampRelativeParents(std::string_view path, const Environment& environment) {
  const std::vector<std::string_view> components = SplitComponents(path);
  if (std::none_of(components.begin(), components.end(), IsParent)) return std::string(path);
  const std::optional<std::size_t> depth = DepthOnMappedDrive(environment);
  if (!depth) return std::string(path);
  std::vector<std::string_view> kept;
  std::size_t room_above = *depth;
  for (const std::string_view component : components) {
    if (!IsParent(component)) {
      kept.push_back(component);
    } else if (!kept.empty() && !IsParent(kept.back())) {
      kept.pop_back();
    } else if (room_above > 0) {
      kept.push_back(component);
      --room_above;
    }
  }
  std::string clamped;
  for (const std::string_view component : kept) {
    if (!clamped.empty()) clamped += '\\';
    clamped += component;
  }
  return clamped.empty() ? std::string(".") : clamped;
}

IoValue<std::string> ResolveHostPath(std::string_view path, const Environment& environment,
                                     FinalComponent final_component, struct stat& info, PathKnown& known) {
  known = PathKnown::kNotAsked;
  if (const auto nul = path.find('\0'); nul != std::string_view::npos) path = path.substr(0, nul);
  if (path.empty()) return IoValue<std::string>::Fail(dos_error::kPathNotFound);

  const IoValue<Start> start = BaseDirectory(path, environment);
  if (!start.ok()) return IoValue<std::string>::Fail(start.error);
  Walk walk{start.value.directory, {}, start.value.room_above};

  const std::vector<std::string_view> components = SplitComponents(path);
  Asked asked;
  if (std::optional<std::string> exact = ExactPath(walk, components, start.value.clamps_parents, asked)) {
    info = *asked.found;
    known = PathKnown::kThere;
    return {std::move(*exact)};
  }
  std::size_t i = TakeExactDirectories(walk, components, start.value.clamps_parents, asked);
  // What the whole path's stat said holds for the last name only, and only
  // where the exact directories lead.
  if (i + 1 != components.size()) {
    asked.exact_missing = false;
    asked.directory.reset();
  }
  for (; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    if (start.value.clamps_parents && IsParent(components[i])) {
      asked.found.reset();
      if (!walk.StepUp()) return IoValue<std::string>::Fail(dos_error::kPathNotFound);
      continue;
    }
    IoValue<std::string> found = FindEntry(walk.Path(), components[i], asked);
    if (found.ok()) {
      walk.names.push_back(found.value);
      continue;
    }
    const bool missing = found.error == dos_error::kFileNotFound;
    if (missing && !last) return IoValue<std::string>::Fail(dos_error::kPathNotFound);
    if (!missing || final_component != FinalComponent::kMayBeNew) return found;
    walk.names.emplace_back(components[i]);
    known = PathKnown::kMissing;
  }
  if (asked.found) {
    info = *asked.found;
    known = PathKnown::kThere;
  }
  std::string host = walk.Path();
  // A path that names no component is the current directory. A new string
  // rather than `host = "."`: g++ 12 at -O3 warns falsely (-Wrestrict)
  // about that assignment.
  if (host.empty()) return {std::string(".")};
  return {std::move(host)};
}

IoValue<std::string> ResolveHostPath(std::string_view path, const Environment& environment,
                                     FinalComponent final_component) {
  struct stat info {};
  PathKnown known = PathKnown::kNotAsked;
  return ResolveHostPath(path, environment, final_component, info, known);
}

}  // namespace tiva
