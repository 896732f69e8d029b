#include "platform/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tiva {
namespace {

std::u32string Decode(std::string_view bytes, Utf8Decoder& decoder) {
  std::u32string out;
  for (const char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte), out);
  return out;
}

std::string Codes(const std::u32string& text) {
  std::string out;
  for (const char32_t code : text) out += std::to_string(static_cast<std::uint32_t>(code)) + " ";
  return out;
}

TEST(Utf8Decoder, DecodesAndReplacesWhatIsNotUtf8) {
  constexpr char32_t kBad = kReplacementCharacter;
  struct Case {
    std::string_view bytes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"A\r\x1b", U"A\r\x1b"},
      {"\xC3\xA7", U"\u00E7"},
      {"\xC2\x80\xDF\xBF", U"\u0080\u07FF"},
      {"\xE2\x96\x91", U"\u2591"},
      {"\xEF\xBF\xBF", U"\uFFFF"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      // A sequence under way gives nothing yet.
      {"\xE2\x96", U""},
      {"\xF0\x9F\x98", U""},
      // Continuation bytes without a start.
      {"\x80", {kBad}},
      {"\xBF\x80", {kBad, kBad}},
      // Bytes that start nothing.
      {"\xC0\xAF", {kBad, kBad}},
      {"\xC1\xBF", {kBad, kBad}},
      {"\xF5\x80", {kBad, kBad}},
      {"\xFE\xFF", {kBad, kBad}},
      // Overlong forms, surrogates and codes past U+10FFFF break off at
      // their second byte.
      {"\xE0\x80\x80", {kBad, kBad, kBad}},
      {"\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
      {"\xED\xA0\x80", {kBad, kBad, kBad}},
      {"\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      // A sequence cut short is one replacement; the byte that cut it is
      // read on its own.
      {"\xE2\x96"
       "A",
       {kBad, U'A'}},
      {"\xE2\x96\xE2\x96\x91", {kBad, U'\u2591'}},
      {"\xF0\x9F\x98\x1b[", {kBad, U'\x1b', U'['}},
      {"\xC3\xC3\xA7", {kBad, U'\u00E7'}},
      {"\xC3\xE2", {kBad}},
      {"\xC3\xE2\x96\x91", {kBad, U'\u2591'}},
  };
  for (const Case& c : cases) {
    Utf8Decoder decoder;
    const std::u32string got = Decode(c.bytes, decoder);
    EXPECT_EQ(Codes(c.chars), Codes(got)) << testing::PrintToString(std::string(c.bytes));
  }
}

// Every byte value, in every pair, gives at most two characters and never
// leaves the decoder stuck: a plain ASCII byte after anything comes out.
TEST(Utf8Decoder, AsciiAlwaysComesThroughAfterAnyBytes) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      Utf8Decoder decoder;
      std::u32string out;
      decoder.Feed(static_cast<std::uint8_t>(first), out);
      decoder.Feed(static_cast<std::uint8_t>(second), out);
      out.clear();
      decoder.Feed('Z', out);
      ASSERT_FALSE(out.empty()) << first << " " << second;
      ASSERT_EQ(U'Z', out.back()) << first << " " << second;
      ASSERT_LE(out.size(), 2U) << first << " " << second;
    }
  }
}

}  // namespace
}  // namespace tiva
