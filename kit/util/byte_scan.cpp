#include "kit/util/byte_scan.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace tiva {

namespace {

constexpr std::size_t kLaneCount = sizeof(ByteSet::Lanes);

ByteSet::Lanes Splat(std::uint8_t byte) {
  ByteSet::Lanes lanes{};
  lanes += byte;
  return lanes;
}

}  // namespace

ByteSet::ByteSet(const std::array<bool, 256>& marked) : marked_(marked) { Prepare(); }

ByteSet::ByteSet(std::initializer_list<std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) marked_[byte] = true;
  Prepare();
}

void ByteSet::Prepare() {
  std::size_t count = 0;
  for (std::size_t byte = 0; byte < marked_.size(); ++byte) {
    if (!marked_[byte]) continue;
    if (count == kMaxBytes) throw std::logic_error("ByteSet: too many byte values");
    values_[count++] = Splat(static_cast<std::uint8_t>(byte));
  }
  groups_ = (count + kGroup - 1) / kGroup;
  // A value compared twice finds nothing new.
  for (std::size_t i = count; i < groups_ * kGroup; ++i) values_[i] = values_[i - i % kGroup];
}

ByteSet::Lanes ByteSet::Hits(Lanes block) const {
  Lanes hits{};
  // The group count is the same at every call: the branches cost nothing.
  for (std::size_t group = 0; group < groups_; ++group) {
    const Lanes* v = &values_[group * kGroup];
    hits |= reinterpret_cast<Lanes>((block == v[0]) | (block == v[1]) | (block == v[2]) | (block == v[3]));
  }
  return hits;
}

std::size_t ByteSet::FindIn(std::string_view text) const {
  static_assert(std::endian::native == std::endian::little, "lanes are counted from the low end of each word");
  const char* bytes = text.data();
  std::size_t at = 0;
  if (groups_ == 0) return text.size();
  for (; at + kLaneCount <= text.size(); at += kLaneCount) {
    Lanes block;
    std::memcpy(&block, bytes + at, kLaneCount);
    const Lanes hits = Hits(block);
    std::uint64_t words[2];
    std::memcpy(words, &hits, sizeof words);
    if (words[0] != 0) return at + static_cast<std::size_t>(std::countr_zero(words[0])) / 8;
    if (words[1] != 0) return at + 8 + static_cast<std::size_t>(std::countr_zero(words[1])) / 8;
  }
  for (; at < text.size(); ++at) {
    if (marked_[static_cast<std::uint8_t>(bytes[at])]) return at;
  }
  return text.size();
}

}  // namespace tiva
