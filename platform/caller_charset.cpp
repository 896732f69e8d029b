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
  if (comma == std::string_view::npos) {
    // A link the door listens on itself meets the caller's own telnet
    // client, which may well show UTF-8: ask. A link a BBS hands over is
    // the BBS's, which translates for its callers.
    const bool own_listener = setting.starts_with("telnet:listen:");
    return PortSetting{setting, own_listener ? CallerCharset::kAuto : CallerCharset::kCp437};
  }
  const std::string_view word = setting.substr(comma + 1);
  for (const CharsetName& known : kCharsetNames) {
    if (EqualsIgnoringCase(word, known.name)) return PortSetting{setting.substr(0, comma), known.charset};
  }
  return std::nullopt;
}

}  // namespace tiva
