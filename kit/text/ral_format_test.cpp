/*
 * Checks the index word coding in both directions, then the file built on it, down to its exact
 * bytes and to the point where its index words run out.
 */
#include "kit/text/ral_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiva {
namespace {

TEST(RalFormatTest, IndexWordsDropOneFromEveryTwoHundredFiftySix) {
  struct Case {
    std::uint16_t word, start;
  };
  // 0x1234 is 4660 and holds 18 whole 256s, so it gives 4642, which is 0x1222. Both 255 and 256
  // give 255, so a start can have two words.
  constexpr Case kCases[] = {{0, 0},     {255, 255},       {256, 255},      {257, 256},
                             {512, 510}, {0x1234, 0x1222}, {0xFFFF, 0xFF00}};
  for (const Case& c : kCases) EXPECT_EQ(RalStart(c.word), c.start) << "word " << c.word;
}

TEST(RalFormatTest, EveryPositionHasAWordThatDecodesToIt) {
  for (std::uint32_t start = 0; start <= kRalMaxStart; ++start) {
    const std::uint16_t word = RalIndexWord(static_cast<std::uint16_t>(start));
    ASSERT_EQ(RalStart(word), start) << "start " << start;
    if (word > 0) {
      // The word below must decode lower, which makes this the smallest word for its start: 255
      // comes back as 255, not as 256.
      ASSERT_LT(RalStart(static_cast<std::uint16_t>(word - 1)), start) << "start " << start;
    }
  }
}

TEST(RalFormatTest, BuildsCountIndexAndPromptsAtKnownOffsets) {
  const std::vector<RalPrompt> prompts = {{7, "Yes"}, {0, ""}, {14, "No"}};
  const std::optional<std::string> file = BuildRalFile(prompts);
  ASSERT_TRUE(file.has_value());
  // Count 3; index words at 2, 4, 6 for starts 8, 12, 13; then each prompt.
  const std::string expected("\x03\x00"
                             "\x08\x00\x0C\x00\x0D\x00"
                             "\x07Yes"
                             "\x00"
                             "\x0ENo",
                             16);
  EXPECT_EQ(*file, expected);
}

TEST(RalFormatTest, AFileTooLongForItsIndexIsRefused) {
  const std::string text(255, 'x');
  // 254 prompts of 256 bytes after a 510-byte head: the last starts at
  // 65278; one more prompt would start past the last position a word names.
  const std::vector<RalPrompt> fits(254, RalPrompt{0, text});
  // The head grows too, to 512 bytes, so the 255th prompt would start at 512 + 254 * 256 = 65536,
  // above the limit of 65280.
  const std::vector<RalPrompt> too_many(255, RalPrompt{0, text});
  EXPECT_TRUE(BuildRalFile(fits).has_value());
  EXPECT_FALSE(BuildRalFile(too_many).has_value());
}

}  // namespace
}  // namespace tiva
