#include "kit/util/path_text.h"

namespace tiva {

namespace {
// The blanks a DOS text trim removes: NUL, Tab, space and the PC's
// non-breaking space (255).
bool IsPathBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == 0 || u == 9 || u == 32 || u == 255;
}
}  // namespace

std::string PathWithBackslash(std::string_view path) {
  while (!path.empty() && IsPathBlank(path.back())) path.remove_suffix(1);
  while (!path.empty() && IsPathBlank(path.front())) path.remove_prefix(1);
  std::string result(path);
  if (!result.empty() && result.back() != ':' && result.back() != '\\' && result.back() != '/') {
    result += '\\';
  }
  return result;
}

std::string DirectoryOf(std::string_view path) {
  const auto last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

}  // namespace tiva
