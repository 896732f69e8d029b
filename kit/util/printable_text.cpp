/*
 * Filters text byte by byte, comparing unsigned values so that codes above 7Fh become '?'.
 */
#include "kit/util/printable_text.h"

namespace tiva {

std::string PrintableText(std::string_view text) {
  std::string printable;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\r' || byte == '\n') continue;
    printable += byte >= 0x20 && byte < 0x7F ? ch : '?';
  }
  return printable;
}

}  // namespace tiva
