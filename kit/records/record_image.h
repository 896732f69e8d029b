// record_image.h — a BBS record held as its exact bytes, with little-endian
// number and length-prefixed text access at fixed offsets. Bytes nobody
// reads or writes stay exactly as they were loaded.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kit/util/byte_order.h"
#include "kit/util/text.h"

namespace tiva {

// A field of a record: where it starts and how many bytes it takes.
struct FieldSpan {
  std::size_t offset;
  std::size_t size;
};

template <std::size_t N>
class RecordImage {
 public:
  static constexpr std::size_t kSize = N;

  // True when a field lies wholly inside the record; used in static_asserts.
  static constexpr bool Fits(FieldSpan f) { return f.size > 0 && f.offset + f.size <= N; }

  void Clear() { bytes_.fill(0); }
  std::span<std::uint8_t, N> Bytes() { return bytes_; }
  std::span<const std::uint8_t, N> Bytes() const { return bytes_; }

  std::uint8_t U8(std::size_t offset) const { return bytes_[offset]; }
  void SetU8(std::size_t offset, std::uint8_t v) { bytes_[offset] = v; }
  std::uint16_t U16(std::size_t offset) const { return GetU16(bytes_.data() + offset); }
  void SetU16(std::size_t offset, std::uint16_t v) { PutU16(bytes_.data() + offset, v); }
  std::int16_t I16(std::size_t offset) const { return GetI16(bytes_.data() + offset); }
  void SetI16(std::size_t offset, std::int16_t v) { SetU16(offset, static_cast<std::uint16_t>(v)); }
  std::uint32_t U32(std::size_t offset) const { return GetU32(bytes_.data() + offset); }
  void SetU32(std::size_t offset, std::uint32_t v) { PutU32(bytes_.data() + offset, v); }
  std::int32_t I32(std::size_t offset) const { return GetI32(bytes_.data() + offset); }
  void SetI32(std::size_t offset, std::int32_t v) { SetU32(offset, static_cast<std::uint32_t>(v)); }

  // The text of a field of `field.size` bytes (length byte, then at most
  // size - 1 characters). A length byte larger than the field or than the
  // bytes left in the record is cut to what is really there.
  Text<> TextAt(FieldSpan field) const {
    const std::size_t room = std::min({field.size - 1, N - field.offset - 1, std::size_t{255}});
    const std::size_t length = std::min<std::size_t>(bytes_[field.offset], room);
    return Text<>(std::string_view(reinterpret_cast<const char*>(&bytes_[field.offset + 1]), length));
  }
  // A text whose field size is not relied on: only the record's end limits it.
  Text<> TextAt(std::size_t offset) const { return TextAt(FieldSpan{offset, N - offset}); }

  // Stores a text in a field: the length byte and the characters; the
  // field's bytes beyond the new text keep what they held.
  void SetTextAt(FieldSpan field, std::string_view text) {
    const std::size_t length = std::min({text.size(), field.size - 1, std::size_t{255}});
    bytes_[field.offset] = static_cast<std::uint8_t>(length);
    std::copy_n(text.begin(), length, reinterpret_cast<char*>(&bytes_[field.offset + 1]));
  }

 private:
  std::array<std::uint8_t, N> bytes_{};
};

}  // namespace tiva
