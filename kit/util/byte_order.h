// byte_order.h — 16- and 32-bit numbers stored little-endian, the lowest
// byte first, as the BBS's files hold them. Read and written one byte at a
// time, so neither alignment nor the host's own byte order matters.
#pragma once

#include <cstdint>

namespace tiva {

// std::uint8_t for record images, char for files built in a std::string.
template <class Byte>
concept OneByte = sizeof(Byte) == 1;

namespace byte_order_detail {
template <OneByte Byte>
constexpr std::uint32_t At(const Byte* p, int i) {
  return static_cast<std::uint8_t>(p[i]);
}
}  // namespace byte_order_detail

// The number whose lowest byte `p` points at; p[0] to p[1] (p[3]) must exist.
template <OneByte Byte>
constexpr std::uint16_t GetU16(const Byte* p) {
  using byte_order_detail::At;
  return static_cast<std::uint16_t>(At(p, 0) | At(p, 1) << 8);
}
template <OneByte Byte>
constexpr std::uint32_t GetU32(const Byte* p) {
  using byte_order_detail::At;
  return At(p, 0) | At(p, 1) << 8 | At(p, 2) << 16 | At(p, 3) << 24;
}

// Signed numbers are stored in two's complement: a top bit set reads negative.
template <OneByte Byte>
constexpr std::int16_t GetI16(const Byte* p) {
  return static_cast<std::int16_t>(GetU16(p));
}
template <OneByte Byte>
constexpr std::int32_t GetI32(const Byte* p) {
  return static_cast<std::int32_t>(GetU32(p));
}

// Stores `value` lowest byte first from `p`; p[0] to p[1] (p[3]) must exist.
template <OneByte Byte>
constexpr void PutU16(Byte* p, std::uint16_t value) {
  p[0] = static_cast<Byte>(value & 0xFF);
  p[1] = static_cast<Byte>(value >> 8);
}
template <OneByte Byte>
constexpr void PutU32(Byte* p, std::uint32_t value) {
  PutU16(p, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace tiva
