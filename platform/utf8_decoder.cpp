#include "platform/utf8_decoder.h"

namespace tiva {

namespace {

struct Lead {
  std::uint8_t first;
  std::uint8_t last;
  int continuation;
  // The range of the second byte; narrower than 80h..BFh where the short
  // forms, the surrogates and the codes above U+10FFFF would start.
  std::uint8_t second_lowest;
  std::uint8_t second_highest;
};

// RFC 3629 section 4. C0h, C1h and F5h..FFh start nothing.
constexpr Lead kLeads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

}  // namespace

void Utf8Decoder::Feed(std::uint8_t byte, std::u32string& out) {
  if (needed_ == 0) {
    Start(byte, out);
    return;
  }
  if (byte < lowest_ || byte > highest_) {
    needed_ = 0;
    out += kReplacementCharacter;
    Start(byte, out);
    return;
  }
  code_ = (code_ << 6) | (byte & 0x3F);
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (--needed_ == 0) out += code_;
}

void Utf8Decoder::Start(std::uint8_t byte, std::u32string& out) {
  if (byte < 0x80) {
    out += static_cast<char32_t>(byte);
    return;
  }
  for (const Lead& lead : kLeads) {
    if (byte < lead.first || byte > lead.last) continue;
    needed_ = lead.continuation;
    code_ = byte & (0x3F >> lead.continuation);
    lowest_ = lead.second_lowest;
    highest_ = lead.second_highest;
    return;
  }
  out += kReplacementCharacter;
}

}  // namespace tiva
