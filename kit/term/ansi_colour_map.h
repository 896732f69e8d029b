// ansi_colour_map.h — PC colour numbers to ANSI colour numbers and back.
#pragma once

#include <array>
#include <cstdint>

namespace tiva {

// Entry n is the ANSI colour for PC colour n (PC: 1 blue, 4 red; ANSI: 1
// red, 4 blue). Swapping red and blue is its own inverse, so the same table
// turns an ANSI colour back into a PC one.
inline constexpr std::array<std::uint8_t, 8> AnsiColourMap = {0, 4, 2, 6, 1, 5, 3, 7};

static_assert([] {
  for (std::size_t n = 0; n < AnsiColourMap.size(); ++n) {
    if (AnsiColourMap[AnsiColourMap[n]] != n) return false;
  }
  return true;
}());

}  // namespace tiva
