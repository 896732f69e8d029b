// folder_files.h — the BBS's files as the board finds them: a DOS name
// looked up in a folder whatever its case, and read whole with a bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tiva::board {

// The path of the file in `folder` whose name is `name` in any case:
// the name as given when it is there as given, else the first entry that
// matches, else `folder`/`name` (which does not exist).
std::string FindInFolder(const std::string& folder, std::string_view name);

// The file's bytes, or nothing when it cannot be read or holds more than
// `max_bytes`.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t max_bytes);

}  // namespace tiva::board
