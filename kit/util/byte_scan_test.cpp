#include "kit/util/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace tiva {
namespace {

std::size_t FirstByLooking(const ByteSet& set, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (set.Has(static_cast<std::uint8_t>(text[i]))) return i;
  }
  return text.size();
}

TEST(ByteSetTest, FindsTheFirstByteOfTheSetWhereverItIs) {
  const ByteSet set{0x0C, 0x16, 0x19, 0xFF};  // compared one by one
  // Every place in and around the sixteen-byte blocks, the tail included.
  for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
    const std::string plain(length, 'a');
    EXPECT_EQ(length, set.FindIn(plain)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char found : {'\x0C', '\x16', '\x19', '\xFF'}) {
        std::string text = plain;
        text[at] = found;
        // A second one later changes nothing.
        if (at + 3 < length) text[at + 3] = '\x16';
        EXPECT_EQ(at, set.FindIn(text)) << length << " at " << at;
      }
    }
  }
}

TEST(ByteSetTest, AgreesWithLookingAtEachByte) {
  std::array<bool, 256> marked{};
  for (const int byte : {1, 6, 7, 11, 12, 23, 24, 26, 0x60, 0x80}) marked[byte] = true;  // three groups
  const ByteSet set(marked);
  std::mt19937 random(22);
  for (int round = 0; round < 500; ++round) {
    std::string text(random() % 200, '\0');
    // Mostly bytes outside the set, as in a screen of text.
    for (char& ch : text)
      ch = static_cast<char>(random() % 8 == 0 ? random() % 256 : random() % 8 == 0 ? '\x1B' : 'A' + random() % 26);
    EXPECT_EQ(FirstByLooking(set, text), set.FindIn(text)) << round;
  }
}

TEST(ByteSetTest, AnEmptySetFindsNothingAndABigOneIsRefused) {
  EXPECT_EQ(40u, ByteSet(std::array<bool, 256>{}).FindIn(std::string(40, '\0')));
  std::array<bool, 256> too_many{};
  for (std::size_t byte = 0; byte <= ByteSet::kMaxBytes; ++byte) too_many[byte] = true;
  EXPECT_THROW(ByteSet{too_many}, std::logic_error);
}

}  // namespace
}  // namespace tiva
