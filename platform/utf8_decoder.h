// utf8_decoder.h — UTF-8 read a byte at a time, as text arrives from a
// caller in pieces of any size.
#pragma once

#include <cstdint>
#include <string>

namespace tiva {

// What stands for a byte sequence that is not UTF-8.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes after RFC 3629: overlong forms, surrogates and anything above
// U+10FFFF are not characters. Each maximal piece of a sequence that
// cannot be completed becomes one kReplacementCharacter, and the byte that
// broke it off is read afresh, so a bad byte never swallows a good one.
// A sequence may be split between calls at any byte.
class Utf8Decoder {
 public:
  // Takes one byte; appends to `out` the characters it completes (none
  // while a sequence is under way, two when it ends a broken one and is a
  // character itself).
  void Feed(std::uint8_t byte, std::u32string& out);

 private:
  void Start(std::uint8_t byte, std::u32string& out);

  char32_t code_ = 0;
  int needed_ = 0;              // continuation bytes still to come
  std::uint8_t lowest_ = 0x80;  // the range the next continuation byte must lie in
  std::uint8_t highest_ = 0xBF;
};

}  // namespace tiva
