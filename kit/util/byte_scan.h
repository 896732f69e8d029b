// byte_scan.h — finding the first of a few byte values in a text, sixteen
// bytes at a time: the output path asks this of every piece it sends (where
// does the next code begin?), and most pieces hold none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tiva {

// A set of at most kMaxBytes byte values. Sixteen bytes of a text are
// compared at once with each value, in groups of four.
class ByteSet {
 public:
  static constexpr std::size_t kGroup = 4;
  static constexpr std::size_t kMaxBytes = 3 * kGroup;
  // Sixteen copies of one byte value, compared with sixteen bytes at once.
  using Lanes = std::uint8_t __attribute__((vector_size(16)));

  // The values marked in `marked`; more than kMaxBytes is a programming
  // error (the set would no longer be quick to look for) and throws.
  explicit ByteSet(const std::array<bool, 256>& marked);
  ByteSet(std::initializer_list<std::uint8_t> bytes);

  bool Has(std::uint8_t byte) const { return marked_[byte]; }
  // Where the first byte of `text` that is in the set is; text.size()
  // when there is none.
  std::size_t FindIn(std::string_view text) const;

 private:
  void Prepare();
  // Lanes of `block` that hold a value of the set: all ones, others zero.
  Lanes Hits(Lanes block) const;

  std::array<bool, 256> marked_{};
  // The values, each in all lanes; the last group filled up with its
  // first value.
  std::array<Lanes, kMaxBytes> values_{};
  std::size_t groups_ = 0;
};

}  // namespace tiva
