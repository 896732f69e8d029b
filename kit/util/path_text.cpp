/*
 * Completes and splits directory paths as std::string, leaving their length unlimited.
 */
#include "kit/util/path_text.h"

#include "kit/util/text_utils.h"

namespace tiva {

char DirectorySeparatorFor(std::string_view path) { return path.starts_with('/') ? '/' : '\\'; }

std::string PathWithBackslash(std::string_view path) {
  while (!path.empty() && IsBlank(path.back())) path.remove_suffix(1);
  while (!path.empty() && IsBlank(path.front())) path.remove_prefix(1);
  std::string result(path);
  if (!result.empty() && result.back() != ':' && result.back() != '\\' && result.back() != '/') {
    // The separator follows the trimmed path's first character, so " /srv/bbs " becomes
    // "/srv/bbs/".
    result += DirectorySeparatorFor(result);
  }
  return result;
}

std::string DirectoryOf(std::string_view path) {
  const auto last = path.find_last_of("\\/");
  // Keeping the separator makes "/quibo" give "/", not an empty text.
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

}  // namespace tiva
