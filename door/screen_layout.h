// screen_layout.h — where the door's animated items stand on the screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace quibo {

inline constexpr int kSlamColumn = 36, kSlamRow = 6;
inline constexpr int kSpeedColumn = 38, kSpeedRow = 9;
inline constexpr int kHeadlineRow = 11;
inline constexpr int kMessageRow = 12;
inline constexpr int kPromptColumn = 35, kPromptRow = 15;
inline constexpr int kNodeColumn = 44, kNodeRow = 16;

inline constexpr std::string_view kSlamText = "SLaM   eNTeR";
inline constexpr std::string_view kYellPrompt = "yELL iF Ya wANT";     // Scroll Lock off
inline constexpr std::string_view kDontYellPrompt = "So DoN'T YeLL!";  // Scroll Lock on

// First column of a text of `length` centred around `centre`: centre +
// floor((width - length) / 2), taken modulo 256 as the door's byte
// columns are. A column that comes out as 0 is column 1.
constexpr std::uint8_t CentredColumn(int centre, int width, int length) {
  const int difference = width - length;
  const int half = difference >= 0 ? difference / 2 : -((-difference + 1) / 2);
  const auto column = static_cast<std::uint8_t>(centre + half);
  return column == 0 ? 1 : column;
}

constexpr std::uint8_t HeadlineColumn(int length) { return CentredColumn(32, 19, length); }
constexpr std::uint8_t MessageColumn(int length) { return CentredColumn(31, 21, length); }

static_assert(HeadlineColumn(20) == 31 && HeadlineColumn(19) == 32 && HeadlineColumn(18) == 32 &&
              HeadlineColumn(17) == 33);
static_assert(MessageColumn(21) == 31 && MessageColumn(22) == 30 && MessageColumn(0) == 41);

}  // namespace quibo
