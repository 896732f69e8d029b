#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace tiva {

namespace {

// `path` made absolute against `base`, with a '/' at the end.
std::string AbsoluteFolder(std::string_view path, std::string_view base) {
  std::string folder;
  if (!path.starts_with('/')) {
    folder = base.empty() ? std::string("/") : std::string(base);
    if (!folder.ends_with('/')) folder += '/';
  }
  folder += path;
  if (!folder.ends_with('/')) folder += '/';
  // "./quibo" names the same folder as "quibo" would; links and ".." are
  // left as written, for the host to follow.
  for (std::size_t dot = folder.find("/./"); dot != std::string::npos; dot = folder.find("/./", dot))
    folder.erase(dot, 2);
  return folder;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

ProgramFolder FolderOfProgram(std::string_view argv0, const Environment& environment,
                              std::string_view current_directory) {
  if (argv0.empty()) return {};
  if (const std::size_t slash = argv0.rfind('/'); slash != std::string_view::npos) {
    const std::string_view folder = slash == 0 ? std::string_view("/") : argv0.substr(0, slash);
    return {AbsoluteFolder(folder, current_directory), false};
  }
  const std::optional<std::string> setting = environment.Get("PATH");
  if (!setting) return {};
  const std::string& path = *setting;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = AbsoluteFolder(std::string_view(path).substr(start, end - start), current_directory);
    if (IsExecutableFile(folder + std::string(argv0))) return {folder, true};
    start = end + 1;
  }
  return {};
}

}  // namespace tiva
