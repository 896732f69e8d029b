// ral_format.h — the layout of a compiled language file (.RAL): a 16-bit
// prompt count, one 16-bit index word per prompt, then each prompt as a
// colour byte followed by its text. Numbers are little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tiva {

// The largest file position an index word can name.
inline constexpr std::uint16_t kRalMaxStart = 0xFF00;

// The file position of a prompt from its index word: the words are not
// plain offsets, one is dropped for every 256.
constexpr std::uint16_t RalStart(std::uint16_t word) { return static_cast<std::uint16_t>(word - word / 256); }

// The smallest index word that RalStart turns into `start`; `start` must
// be at most kRalMaxStart.
constexpr std::uint16_t RalIndexWord(std::uint16_t start) {
  auto decode = [](std::uint32_t w) { return w - w / 256; };
  std::uint32_t word = start + start / 255u;
  while (decode(word) > start) --word;
  while (decode(word) < start) ++word;
  while (word > 0 && decode(word - 1) == start) --word;
  return static_cast<std::uint16_t>(word);
}

// The file position of prompt n's index word (n counted from 1).
constexpr std::uint32_t RalIndexOffset(std::uint16_t number) { return 2u * number; }

// One prompt as a language file stores it.
struct RalPrompt {
  std::uint8_t attr = 0;  // 0: no colour
  std::string_view text;  // code page 437; at most 255 bytes are kept
};

// The bytes of a language file whose prompt n is prompts[n - 1]; nothing
// when there are more than 65535 prompts or the file would be too long for
// its index words.
std::optional<std::string> BuildRalFile(std::span<const RalPrompt> prompts);

}  // namespace tiva
