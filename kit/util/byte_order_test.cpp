#include "kit/util/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_view_literals;

// Four bytes as stored, lowest first, and what they mean.
struct Case {
  std::string_view bytes;
  std::uint16_t u16;  // the first two bytes
  std::int16_t i16;
  std::uint32_t u32;
  std::int32_t i32;
};

constexpr Case kCases[] = {
    {"\x00\x00\x00\x00"sv, 0x0000, 0, 0x00000000, 0},
    {"\x01\x00\x00\x00"sv, 0x0001, 1, 0x00000001, 1},
    {"\x34\x12\x78\x56"sv, 0x1234, 0x1234, 0x56781234, 0x56781234},
    {"\xFF\x00\x00\x00"sv, 0x00FF, 255, 0x000000FF, 255},
    {"\x00\xFF\x00\xFF"sv, 0xFF00, -256, 0xFF00FF00, -16711936},
    {"\xFF\x7F\xFF\x7F"sv, 0x7FFF, 32767, 0x7FFF7FFF, 2147450879},
    {"\x00\x80\x00\x80"sv, 0x8000, -32768, 0x80008000, -2147450880},
    {"\xFE\xFF\xFF\xFF"sv, 0xFFFE, -2, 0xFFFFFFFE, -2},
    {"\xFF\xFF\xFF\xFF"sv, 0xFFFF, -1, 0xFFFFFFFF, -1},
    {"\xFF\xFF\xFF\x7F"sv, 0xFFFF, -1, 0x7FFFFFFF, 2147483647},
    {"\x00\x00\x00\x80"sv, 0x0000, 0, 0x80000000, -2147483647 - 1},
};

std::array<std::uint8_t, 4> Bytes(std::string_view stored) {
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(stored[i]);
  return bytes;
}

TEST(ByteOrderTest, ReadsLowestByteFirst) {
  for (const Case& c : kCases) {
    const std::array<std::uint8_t, 4> bytes = Bytes(c.bytes);
    EXPECT_EQ(GetU16(bytes.data()), c.u16) << VisibleBytes(c.bytes);
    EXPECT_EQ(GetI16(bytes.data()), c.i16) << VisibleBytes(c.bytes);
    EXPECT_EQ(GetU32(bytes.data()), c.u32) << VisibleBytes(c.bytes);
    EXPECT_EQ(GetI32(bytes.data()), c.i32) << VisibleBytes(c.bytes);
  }
}

// Text bytes are plain chars, signed on most hosts: a byte of 80h or more
// must not spread its top bit into the bytes above it.
TEST(ByteOrderTest, ReadsCharsAsUnsignedBytes) {
  for (const Case& c : kCases) {
    EXPECT_EQ(GetU16(c.bytes.data()), c.u16) << VisibleBytes(c.bytes);
    EXPECT_EQ(GetI16(c.bytes.data()), c.i16) << VisibleBytes(c.bytes);
    EXPECT_EQ(GetU32(c.bytes.data()), c.u32) << VisibleBytes(c.bytes);
    EXPECT_EQ(GetI32(c.bytes.data()), c.i32) << VisibleBytes(c.bytes);
  }
}

// Writing gives back the stored bytes and leaves the neighbours alone,
// wherever the number starts.
TEST(ByteOrderTest, WritesLowestByteFirst) {
  constexpr std::uint8_t kAround = 0xA5;
  for (const Case& c : kCases) {
    const std::array<std::uint8_t, 4> bytes = Bytes(c.bytes);
    for (std::size_t at = 0; at < 3; ++at) {
      std::array<std::uint8_t, 8> out;
      out.fill(kAround);
      PutU32(out.data() + at, c.u32);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t expected = i >= at && i < at + 4 ? bytes[i - at] : kAround;
        EXPECT_EQ(out[i], expected) << VisibleBytes(c.bytes) << " at " << at << ", byte " << i;
      }

      out.fill(kAround);
      PutU16(out.data() + at, c.u16);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t expected = i >= at && i < at + 2 ? bytes[i - at] : kAround;
        EXPECT_EQ(out[i], expected) << VisibleBytes(c.bytes) << " at " << at << ", byte " << i;
      }
    }
  }
}

TEST(ByteOrderTest, WritesCharsThatReadBack) {
  for (const Case& c : kCases) {
    std::string text(4, '\0');
    PutU32(text.data(), c.u32);
    EXPECT_EQ(VisibleBytes(text), VisibleBytes(c.bytes));
    PutU16(text.data() + 1, c.u16);
    EXPECT_EQ(GetU16(text.data() + 1), c.u16) << VisibleBytes(c.bytes);
  }
}

// Usable in constant expressions, so record layouts can be checked at
// compile time.
constexpr std::uint32_t RoundTrip(std::uint32_t value) {
  std::uint8_t bytes[4] = {};
  PutU32(bytes, value);
  return GetU32(bytes);
}
static_assert(RoundTrip(0xDEADBEEF) == 0xDEADBEEF);
static_assert(GetI16("\xFF\xFF") == -1);

}  // namespace
}  // namespace tiva
