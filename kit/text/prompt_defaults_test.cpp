/*
 * Checks the lookup by number and the full list against each other, and that blanks inside and at
 * the end of a text survive.
 */
#include "kit/text/prompt_defaults.h"

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(PromptDefaultsTest, EightySevenNumbersHaveATextAndNoOtherDoes) {
  int with_text = 0;
  // The counter is 32 bits wide: a 16-bit one would wrap from 0xFFFF to 0 and the loop would not
  // end.
  for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
    if (!DefaultPrompt(static_cast<std::uint16_t>(n)).empty()) ++with_text;
  }
  EXPECT_EQ(with_text, 87);
  EXPECT_EQ(DefaultPrompts().size(), 87u);
  for (const DefaultPromptEntry& entry : DefaultPrompts()) {
    EXPECT_EQ(DefaultPrompt(entry.number), entry.text) << entry.number;
  }
}

TEST(PromptDefaultsTest, TextsWithSignificantBlanksKeepThem) {
  EXPECT_EQ(DefaultPrompt(117), "ON ");
  EXPECT_EQ(DefaultPrompt(274), "Delete ending   at line #");
  EXPECT_EQ(DefaultPrompt(98), "Choose a user (enter the line number): ");
  EXPECT_EQ(DefaultPrompt(169), "Name                         Line   BaudRate   Status     Location");
}

}  // namespace
}  // namespace tiva
