#include "kit/util/format_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tiva {
namespace {

TEST(FormatTextTest, PlaceholdersTakeTheArgumentsInOrder) {
  const Text<> name("Ada");
  const std::string city = "Oslo";
  struct Case {
    std::string_view name;
    std::string got;
    std::string_view want;
  };
  const Case cases[] = {
      {"no placeholders", Format("plain"), "plain"},
      {"texts of every kind", Format("{} {} {} {}", "a", std::string_view("b"), city, name), "a b Oslo Ada"},
      {"a character is a character", Format("[{}]", 'x'), "[x]"},
      {"small numbers are numbers", Format("{} {}", std::uint8_t{200}, std::int8_t{-5}), "200 -5"},
      {"the extremes",
       Format("{} {}", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()),
       "-9223372036854775808 18446744073709551615"},
      {"zero", Format("{}", 0), "0"},
      {"texts align left", Format("[{:5}]", "ab"), "[ab   ]"},
      {"numbers align right", Format("[{:5}]", 42), "[   42]"},
      {"alignment said", Format("[{:>5}][{:<5}]", "ab", 42), "[   ab][42   ]"},
      {"zeros after the sign", Format("[{:05}][{:03}]", -42, 7), "[-0042][007]"},
      {"zeros do not pad texts", Format("[{:04}]", "ab"), "[ab  ]"},
      {"a wide argument is never cut", Format("[{:2}]", "abcdef"), "[abcdef]"},
      {"doubled braces", Format("{{{}}}", 1), "{1}"},
      {"codes pass through as written", Format("`A14:{}`A7:", "hi"), "`A14:hi`A7:"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.name;
}

TEST(FormatTextTest, PatternsAreCounted) {
  struct Case {
    std::string_view pattern;
    int count;
  };
  constexpr Case kCases[] = {
      {"", 0},   {"{}", 1},   {"{}{}x{}", 3}, {"{{}}", 0},    {"{:5}", 1},   {"{:<255}", 1}, {"{", -1},
      {"}", -1}, {"{x}", -1}, {"{:}", -1},    {"{:256}", -1}, {"{:^5}", -1}, {"a{b", -1},    {"{{{}", 1},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.count, CountPlaceholders(c.pattern)) << c.pattern;
  static_assert(CountPlaceholders("{} and {:>3}") == 2, "counted when compiled");
}

TEST(FormatTextTest, RuntimePatternsForgiveMistakes) {
  EXPECT_EQ("a  b", FormatText("a {} b", {}));
  EXPECT_EQ("1", FormatText("{}", {1, 2}));
  EXPECT_EQ("{x} 1 }", FormatText("{x} {} }", {1}));
}

TEST(FormatTextTest, ArgumentsAsDataCannotActAsCodes) {
  EXPECT_EQ("`A14:a``A12:b", FormatText("`A14:{}", {"a`A12:b"}, ArgumentText::kAsData));
  EXPECT_EQ("[a]Fb]", FormatText("[{}]", {"a\x0b]Fb\x01"}, ArgumentText::kAsData));
  EXPECT_EQ("[]", FormatText("[{}]", {'\x0c'}, ArgumentText::kAsData));
  EXPECT_EQ("[``]", FormatText("[{}]", {'`'}, ArgumentText::kAsData));
  EXPECT_EQ("`A12:x", FormatText("{}", {CodeText{"`A12:x"}}, ArgumentText::kAsData));
  EXPECT_EQ("a\x01", FormatText("{}", {"a\x01"}, ArgumentText::kAsIs));
}

}  // namespace
}  // namespace tiva
