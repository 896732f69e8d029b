#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace tiva {
namespace {

std::string Utf8Of(std::uint8_t ch) {
  std::string out;
  AppendUtf8(out, ch);
  return out;
}

TEST(Cp437Test, GlyphsInUtf8) {
  struct Case {
    std::uint8_t ch;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"},      {0x20, " "},      {0x00, " "},      {0xFF, " "},      {0x01, "\u263A"},
      {0x07, "\u2022"}, {0x0D, "\u266A"}, {0x18, "\u2191"}, {0x19, "\u2193"}, {0x1B, "\u2190"},
      {0x7F, "\u2302"}, {0x82, "\u00E9"}, {0x9B, "\u00A2"}, {0xB0, "\u2591"}, {0xC4, "\u2500"},
      {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE3, "\u03C0"}, {0xFE, "\u25A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.utf8, Utf8Of(c.ch)) << "byte " << int(c.ch);
}

TEST(Cp437Test, NoByteIsDrawnAsAControl) {
  for (int ch = 0; ch < 256; ++ch) {
    const char32_t code = Cp437ToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_GE(code, U' ') << ch;
    EXPECT_NE(code, U'\x7F') << ch;
    EXPECT_FALSE(code >= 0x80 && code < 0xA0) << ch;
    const std::string utf8 = Utf8Of(static_cast<std::uint8_t>(ch));
    for (char c : utf8) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << ch;
  }
}

TEST(Cp437Test, UpperHalfReadsBack) {
  for (int ch = 0x80; ch < 0xFF; ++ch) {
    EXPECT_EQ(std::optional<std::uint8_t>(ch), UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(ch)))) << ch;
  }
  EXPECT_EQ(std::optional<std::uint8_t>(0xFF), UnicodeToCp437(U'\u00A0'));
  // Control glyphs and characters outside the code page are not typed.
  EXPECT_EQ(std::nullopt, UnicodeToCp437(U'\u2190'));
  EXPECT_EQ(std::nullopt, UnicodeToCp437(U'\u20AC'));
  EXPECT_EQ(std::nullopt, UnicodeToCp437(U'A'));
}

}  // namespace
}  // namespace tiva
