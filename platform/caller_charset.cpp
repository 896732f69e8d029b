/*
 * Takes a port setting apart by looking up the word after its last comma in a small table; the
 * returned link is a view into the caller's string, which must outlive it.
 */
#include "platform/caller_charset.h"

#include "platform/ascii_case.h"

namespace tiva {

namespace {

struct CharsetName {
  std::string_view name;
  CallerCharset charset;
};

constexpr CharsetName kCharsetNames[] = {
    {"cp437", CallerCharset::kCp437},
    {"utf8", CallerCharset::kUtf8},
    {"auto", CallerCharset::kAuto},
};

}  // namespace

std::optional<PortSetting> SplitPortSetting(std::string_view setting) {
  const std::size_t comma = setting.rfind(',');
  if (comma == std::string_view::npos) return PortSetting{setting, CallerCharset::kCp437};
  // Empty after a trailing comma, so it matches no name.
  const std::string_view word = setting.substr(comma + 1);
  for (const CharsetName& known : kCharsetNames) {
    if (EqualsIgnoringCase(word, known.name)) return PortSetting{setting.substr(0, comma), known.charset};
  }
  return std::nullopt;
}

}  // namespace tiva
