// user_on.h — one record of UserOn.BBS: 214 bytes, little-endian, saying
// who is on line on one node and what they are doing. Every byte the kit
// does not use is carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/records/record_image.h"
#include "kit/records/record_layout.h"

namespace tiva {

inline constexpr std::size_t kUserOnSize = 214;

// Texts are a length byte and at most size - 1 characters.
namespace user_on_field {
inline constexpr FieldSpan kName{0, 36};
inline constexpr FieldSpan kAlias{36, 36};
inline constexpr FieldSpan kNodeNumber{72, 1};
inline constexpr FieldSpan kLocation{75, 26};
inline constexpr FieldSpan kStatus{101, 1};
inline constexpr FieldSpan kStatusText{103, 11};

inline constexpr std::array kAll = {kName, kAlias, kNodeNumber, kLocation, kStatus, kStatusText};
}  // namespace user_on_field

static_assert(FieldsInOrder<kUserOnSize>(user_on_field::kAll));

// The Status value that says StatusText describes what the caller does.
inline constexpr std::uint8_t kUserOnStatusInText = 0xFF;

class UserOnRecord : public RecordImage<kUserOnSize> {
 public:
  // The caller on that node.
  Text<> Name() const { return TextAt(user_on_field::kName); }
  void SetName(std::string_view v) { SetTextAt(user_on_field::kName, v); }
  Text<> Alias() const { return TextAt(user_on_field::kAlias); }
  void SetAlias(std::string_view v) { SetTextAt(user_on_field::kAlias, v); }
  std::uint8_t NodeNumber() const { return U8(user_on_field::kNodeNumber.offset); }
  void SetNodeNumber(std::uint8_t v) { SetU8(user_on_field::kNodeNumber.offset, v); }
  Text<> Location() const { return TextAt(user_on_field::kLocation); }
  void SetLocation(std::string_view v) { SetTextAt(user_on_field::kLocation, v); }
  // What the caller is doing; kUserOnStatusInText: see StatusText.
  std::uint8_t Status() const { return U8(user_on_field::kStatus.offset); }
  void SetStatus(std::uint8_t v) { SetU8(user_on_field::kStatus.offset, v); }
  Text<> StatusText() const { return TextAt(user_on_field::kStatusText); }
  void SetStatusText(std::string_view v) { SetTextAt(user_on_field::kStatusText, v); }
};

static_assert(sizeof(UserOnRecord) == kUserOnSize, "the image is the record's bytes and nothing else");

}  // namespace tiva
