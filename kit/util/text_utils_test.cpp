/*
 * Runs the text operations over tables of inputs and expected results, plus single checks for the
 * edge of the 255-character limit. Results are compared as views, so embedded NUL characters
 * count. Where an operation takes a single byte, a loop covers all 256 values for IsBlank and for
 * the ByteToHex and HexToByte round trip. Each table loop prints the input with a failure, since
 * the line number alone would not tell which row broke.
 */
#include "kit/util/text_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

TEST(TextUtilsTest, NumberToText) {
  struct Case {
    std::int32_t value;
    std::string_view text;
  };
  // The lowest 32-bit value is written as a subtraction because 2147483648 by itself does not fit
  // in an int. It has no positive counterpart either, yet must give "0" like any other negative
  // number.
  const Case cases[] = {
      {0, "0"}, {-5, "0"}, {-2147483647 - 1, "0"}, {7, "7"}, {1000, "1000"}, {10, "10"}, {2147483647, "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToText(c.value).view(), c.text) << c.value;
}

TEST(TextUtilsTest, RepeatChar) {
  EXPECT_EQ(RepeatChar('x', 0).view(), "");
  EXPECT_EQ(RepeatChar('-', 3).view(), "---");
  // The length is given because a view made from the bare literal would end at the first NUL and
  // be empty.
  EXPECT_EQ(RepeatChar('\0', 2).view(), std::string_view("\0\0", 2));
  EXPECT_EQ(RepeatChar('=', 255).view(), std::string(255, '='));
}

TEST(TextUtilsTest, PaddingNeverCuts) {
  struct Case {
    std::string_view text;
    std::uint8_t width;
    char fill;
    std::string_view left, right;
  };
  // "ab" in width 5 gets 5 - 2 = 3 fill characters, in front or behind. Widths equal to the
  // length, below it or zero must give the text back whole.
  const Case cases[] = {
      {"7", 2, '0', "07", "70"},        {"123", 2, '0', "123", "123"}, {"", 3, ' ', "   ", "   "},
      {"abcd", 3, ' ', "abcd", "abcd"}, {"abc", 0, '*', "abc", "abc"}, {"ab", 5, '.', "...ab", "ab..."},
      {"ab", 2, '.', "ab", "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(c.text, c.width, c.fill).view(), c.left) << c.text << " to " << int{c.width};
    EXPECT_EQ(PadRight(c.text, c.width, c.fill).view(), c.right) << c.text << " to " << int{c.width};
  }
  EXPECT_EQ(PadLeftSpaces("x", 4).view(), "   x");
  EXPECT_EQ(PadRightSpaces("x", 4).view(), "x   ");
  // 255 is both the largest width the parameter can carry and the most a text holds.
  EXPECT_EQ(PadLeft("", 255, '#').view(), std::string(255, '#'));
}

TEST(TextUtilsTest, LongArgumentsAreCutToAText) {
  const std::string long_text(300, 'a');
  // The 300 characters are cut to 255 first; that is already past width 10, so no fill is added.
  EXPECT_EQ(PadRight(long_text, 10, '.').size(), 255u);
  EXPECT_EQ(UpCaseText(long_text).view(), std::string(255, 'A'));
  // The blank at position 299 lies beyond the 255 characters a text holds.
  EXPECT_EQ(TrimRight(std::string(299, 'a') + " ").size(), 255u);
  // The 'z' is character 256 and is cut off, which leaves an 'a' at the end.
  EXPECT_EQ(LastChar(std::string(255, 'a') + "z"), 'a');
}

TEST(TextUtilsTest, LastCharAndIsBlank) {
  EXPECT_EQ(LastChar(""), '\0');
  EXPECT_EQ(LastChar("ab"), 'b');
  // Where char is signed, code 255 becomes -1 in the cast, and it must still count as blank.
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0 || code == 9 || code == 32 || code == 255;
    EXPECT_EQ(IsBlank(static_cast<char>(code)), blank) << code;
  }
}

TEST(TextUtilsTest, Trims) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text, left, right, both;
  };
  // The sv suffix keeps the whole literal; without it the text would end at its first NUL. The Tab
  // between x and y stays in every result, as only the ends are trimmed.
  const Case cases[] = {
      {"", "", "", ""},
      {"abc", "abc", "abc", "abc"},
      {"  abc  ", "abc  ", "  abc", "abc"},
      {"\t\0\xFF x\ty \xFF\0\t"sv, "x\ty \xFF\0\t"sv, "\t\0\xFF x\ty"sv, "x\ty"},
      {" \t\0\xFF "sv, "", "", ""},
      {"a\x01", "a\x01", "a\x01", "a\x01"},  // other control characters stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeft(c.text).view(), c.left) << VisibleBytes(c.text);
    EXPECT_EQ(TrimRight(c.text).view(), c.right) << VisibleBytes(c.text);
    EXPECT_EQ(Trim(c.text).view(), c.both) << VisibleBytes(c.text);
  }
  // With nothing but blanks in a full text, both trims have to stop at the far end with an empty
  // result.
  const std::string all_blank(255, ' ');
  EXPECT_EQ(TrimLeft(all_blank).view(), "");
  EXPECT_EQ(TrimRight(all_blank).view(), "");
}

TEST(TextUtilsTest, WithBackslash) {
  struct Case {
    std::string_view path, result;
  };
  // Blanks go before the ending is looked at, so " \t " counts as empty and gets no backslash,
  // which would have turned it into the root directory.
  const Case cases[] = {
      {" C:\\BBS ", "C:\\BBS\\"},
      {"C:\\DOORS", "C:\\DOORS\\"},
      {"C:\\DOORS\\", "C:\\DOORS\\"},
      {"D:", "D:"},
      {"", ""},
      {" \t ", ""},
      {"/srv/bbs", "/srv/bbs\\"},
      {"/srv/bbs/", "/srv/bbs/"},
      {"\\", "\\"},
      {"RA", "RA\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithBackslash(c.path).view(), c.result) << VisibleBytes(c.path);
  // No room is left for the backslash in a full text.
  EXPECT_EQ(WithBackslash(std::string(255, 'd')).view(), std::string(255, 'd'));
}

TEST(TextUtilsTest, UpCaseChar) {
  struct Case {
    int in, out;
  };
  const Case changed[] = {{'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {129, 154}, {148, 153}, {130, 144},
                          {164, 165}, {132, 142}, {135, 128}, {145, 146}, {134, 143}};
  // The result goes through unsigned char because codes above 127 may be negative as char and
  // would not equal the table's numbers.
  for (const Case& c : changed) {
    EXPECT_EQ(static_cast<unsigned char>(UpCaseChar(static_cast<char>(c.in))), c.out) << c.in;
  }
  // Among these are the neighbours of both letter ranges ('@', '[', '`', '{') and 154, the result
  // for 129, which must map to itself.
  const int unchanged[] = {'A', 'Z', '{', '`', '@', '[', '0', 0,   255, 160, 161, 162, 163, 131,
                           133, 136, 137, 138, 139, 140, 141, 147, 149, 150, 151, 152, 225, 154};
  for (const int code : unchanged) {
    EXPECT_EQ(static_cast<unsigned char>(UpCaseChar(static_cast<char>(code))), code) << code;
  }
  EXPECT_EQ(UpCaseText("abc\x81xyz{}").view(), "ABC\x9AXYZ{}");
  EXPECT_EQ(UpCaseText("").view(), "");
}

TEST(TextUtilsTest, TextToNumber) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  };
  // Zero is also the error result, so rows expecting 0 cannot tell a refusal from a parsed zero.
  // The limits are tried on both sides: 2147483647 passes and 2147483648 is refused, while
  // $100000000 needs 33 bits.
  const Case cases[] = {
      {" 42 ", 42},
      {"\t42\xFF", 42},
      {"12a", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$1F", -31},
      {"+$a", 10},
      {"-7", -7},
      {"+7", 7},
      {"0", 0},
      {"007", 7},
      {"99999999999", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$100000000", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"1 2", 0},
      {"--1", 0},
      {"$G", 0},
      {"1.5", 0},
      {"0x1F", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.text), c.value) << VisibleBytes(c.text);
}

TEST(TextUtilsTest, ParseIntegerDoesNotTrimAndLeavesValueOnFailure) {
  // 99 is neither a default nor a result of these texts, so a failed parse that wrote to the value
  // would show.
  std::int32_t value = 99;
  EXPECT_FALSE(ParseInteger(" 1", value));
  EXPECT_EQ(value, 99);
  EXPECT_TRUE(ParseInteger("-12", value));
  EXPECT_EQ(value, -12);
}

TEST(TextUtilsTest, ByteToHex) {
  struct Case {
    std::uint8_t value;
    std::string_view hex;
  };
  const Case cases[] = {{0, "00"}, {14, "0E"}, {171, "AB"}, {255, "FF"}, {16, "10"}};
  for (const Case& c : cases) EXPECT_EQ(ByteToHex(c.value).view(), c.hex) << int{c.value};
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(HexToByte(ByteToHex(static_cast<std::uint8_t>(v))), v) << v;
  }
}

TEST(TextUtilsTest, HexToByte) {
  struct Case {
    std::string_view text;
    int value;
  };
  // "ABC" keeps only its last two digits: 11 * 16 + 12 = 188. In "G1" the G is skipped, which
  // leaves 1.
  const Case cases[] = {{"1F", 31}, {"ABC", 188}, {"G1", 1},   {"", 0},     {"0e", 14},
                        {"x", 0},   {"ff", 255},  {"1 F", 31}, {"$1F", 31}, {"123456", 0x56}};
  for (const Case& c : cases) EXPECT_EQ(HexToByte(c.text), c.value) << VisibleBytes(c.text);
  EXPECT_EQ(HexDigits, "0123456789ABCDEF");
}

}  // namespace
}  // namespace tiva
