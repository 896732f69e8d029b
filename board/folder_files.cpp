#include "board/folder_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/ascii_case.h"

namespace tiva::board {

std::string FindInFolder(const std::string& folder, std::string_view name) {
  const std::filesystem::path exact = std::filesystem::path(folder) / std::string(name);
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact.string();
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (EqualsIgnoringCase(entry, name)) return it->path().string();
  }
  return exact.string();
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > max_bytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace tiva::board
