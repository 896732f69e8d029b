// path_text.h — directory paths kept as whole strings. Host paths may be
// longer than a 255-character text, so these never cut.
#pragma once

#include <string>
#include <string_view>

namespace tiva {

// The separator that completes `path` as a directory: '/' for a host path
// (one that starts with '/'), so that the paths built on it read as the
// host's own; '\' for a DOS path. The file layer reads both alike.
char DirectorySeparatorFor(std::string_view path);

// The path trimmed of blanks, with its separator (DirectorySeparatorFor)
// appended unless it is empty or already ends in ':', '\' or '/'.
std::string PathWithBackslash(std::string_view path);

// The directory part of a file path, up to and including its last '\' or
// '/'; empty when there is none.
std::string DirectoryOf(std::string_view path);

}  // namespace tiva
