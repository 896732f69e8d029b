#include "kit/util/byte_scan.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace tiva {

namespace {

constexpr std::size_t kLaneCount = sizeof(ByteSet::Lanes);

// The first lane of `hits` (each lane all ones or all zeros) that is set,
// or kLaneCount. The lanes are read as two words, lowest address first.
std::size_t FirstHit(ByteSet::Lanes hits) {
  static_assert(std::endian::native == std::endian::little, "lanes are counted from the low end of each word");
  std::uint64_t words[2];
  std::memcpy(words, &hits, sizeof words);
  if (words[0] != 0) return static_cast<std::size_t>(std::countr_zero(words[0])) / 8;
  if (words[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(words[1])) / 8;
  return kLaneCount;
}

}  // namespace

ByteSet::ByteSet(const std::array<bool, 256>& marked) {
  for (std::size_t byte = 0; byte < marked.size(); ++byte) {
    if (marked[byte]) Add(static_cast<std::uint8_t>(byte));
  }
}

ByteSet::ByteSet(std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) Add(byte);
}

void ByteSet::Add(std::uint8_t byte) {
  if (marked_[byte]) return;
  if (count_ == kMaxBytes) throw std::logic_error("ByteSet: too many byte values");
  marked_[byte] = true;
  Lanes lanes{};
  lanes += byte;
  lanes_[count_++] = lanes;
}

std::size_t ByteSet::FindIn(std::string_view text) const {
  const char* bytes = text.data();
  std::size_t at = 0;
  if (count_ != 0) {
    for (; at + kLaneCount <= text.size(); at += kLaneCount) {
      Lanes block;
      std::memcpy(&block, bytes + at, kLaneCount);
      Lanes hits{};
      for (std::size_t i = 0; i < count_; ++i) hits |= reinterpret_cast<Lanes>(block == lanes_[i]);
      const std::size_t first = FirstHit(hits);
      if (first != kLaneCount) return at + first;
    }
  }
  for (; at < text.size(); ++at) {
    if (marked_[static_cast<std::uint8_t>(bytes[at])]) return at;
  }
  return text.size();
}

}  // namespace tiva
