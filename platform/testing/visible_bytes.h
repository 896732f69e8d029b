// visible_bytes.h — bytes made readable for test failure messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tiva {

// Printable ASCII as it is; every other byte as <hex>.
inline std::string VisibleBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += {'<', kHex[b >> 4], kHex[b & 15], '>'};
    }
  }
  return out;
}

}  // namespace tiva
