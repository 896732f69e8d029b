/*
 * Builds a language file in one pass: the head is sized first, then each prompt is appended after
 * its start, the file's length at that moment, has gone into its index word.
 */
#include "kit/text/ral_format.h"

#include <algorithm>

#include "kit/util/byte_order.h"

namespace tiva {

std::optional<std::string> BuildRalFile(std::span<const RalPrompt> prompts) {
  if (prompts.size() > 0xFFFF) return std::nullopt;
  const auto count = static_cast<std::uint16_t>(prompts.size());
  // The count, then room for the index words.
  std::string bytes(RalIndexOffset(count) + 2, '\0');
  PutU16(bytes.data(), count);
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    // Bounds only where a prompt starts; the last one may run on past kRalMaxStart.
    if (bytes.size() > kRalMaxStart) return std::nullopt;
    PutU16(bytes.data() + RalIndexOffset(static_cast<std::uint16_t>(i + 1)),
           RalIndexWord(static_cast<std::uint16_t>(bytes.size())));
    bytes += static_cast<char>(prompts[i].attr);
    bytes += prompts[i].text.substr(0, std::min<std::size_t>(prompts[i].text.size(), 255));
  }
  return bytes;
}

}  // namespace tiva
