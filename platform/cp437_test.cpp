/*
 * Checks the code page mapping both ways and the UTF-8 encoder. Bytes go to Unicode by two routes,
 * the screen glyphs and the text reading, which differ for the control codes and FFh.
 * UnicodeToCp437 has to lead back from the upper half to the same byte.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
    // 80h to 9Fh are the C1 controls, which a terminal may obey instead of showing.
    EXPECT_FALSE(code >= 0x80 && code < 0xA0) << ch;
    const std::string utf8 = Utf8Of(static_cast<std::uint8_t>(ch));
    // Without the cast, bytes from 80h up would be negative where char is signed and would count
    // as below 20h.
    for (char c : utf8) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << ch;
  }
}

TEST(Cp437Test, UpperHalfReadsBack) {
  // FFh is left out: its glyph is a plain space, which does not lead back to it; only the no-break
  // space does.
  for (int ch = 0x80; ch < 0xFF; ++ch) {
    EXPECT_EQ(std::optional<std::uint8_t>(ch), UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(ch)))) << ch;
  }
  EXPECT_EQ(std::optional<std::uint8_t>(0xFF), UnicodeToCp437(U'\u00A0'));
  // Control glyphs and characters outside the code page are not typed.
  EXPECT_EQ(std::nullopt, UnicodeToCp437(U'\u2190'));
  EXPECT_EQ(std::nullopt, UnicodeToCp437(U'\u20AC'));
  EXPECT_EQ(std::nullopt, UnicodeToCp437(U'A'));
}

TEST(Cp437Test, TextKeepsControlsAndAsciiAndMarksFfAsNoBreakSpace) {
  for (int ch = 0; ch < 0x80; ++ch)
    EXPECT_EQ(static_cast<char32_t>(ch), Cp437TextToUnicode(static_cast<std::uint8_t>(ch)));
  EXPECT_EQ(U'\u00A0', Cp437TextToUnicode(0xFF));
  for (int ch = 0x80; ch < 0xFF; ++ch) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(ch)), Cp437TextToUnicode(static_cast<std::uint8_t>(ch))) << ch;
  }
}

TEST(Cp437Test, EveryUpperHalfByteComesBackFromItsText) {
  // The text reading gives FFh as the no-break space, so this loop can take in FFh too.
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    const char32_t code = Cp437TextToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(std::optional<std::uint8_t>(ch), UnicodeToCp437(code)) << ch;
  }
}

TEST(Cp437Test, Utf8OfAnyCode) {
  struct Case {
    char32_t code;
    std::string_view utf8;
  };
  // The codes sit around each change in encoded length: 7Fh and 80h, 7FFh and 800h, FFFDh and
  // 10000h. NUL needs its length given, or the view would end before it.
  const Case cases[] = {
      {U'\0', std::string_view("\0", 1)},
      {U'\x1B', "\x1B"},
      {U'\x7F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u00A0', "\xC2\xA0"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\u2591', "\xE2\x96\x91"},
      {U'\uFFFD', "\xEF\xBF\xBD"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The x already there shows that the code is appended and nothing is overwritten.
    std::string out = "x";
    AppendUtf8Code(out, c.code);
    EXPECT_EQ("x" + std::string(c.utf8), out) << std::hex << static_cast<std::uint32_t>(c.code);
  }
}

}  // namespace
}  // namespace tiva
