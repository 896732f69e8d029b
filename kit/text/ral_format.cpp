#include "kit/text/ral_format.h"

#include <algorithm>

namespace tiva {

namespace {

void AppendU16(std::string& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace

std::optional<std::string> BuildRalFile(std::span<const RalPrompt> prompts) {
  if (prompts.size() > 0xFFFF) return std::nullopt;
  const auto count = static_cast<std::uint16_t>(prompts.size());
  std::string bytes;
  AppendU16(bytes, count);
  bytes.resize(RalIndexOffset(count) + 2, '\0');
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    if (bytes.size() > kRalMaxStart) return std::nullopt;
    PutU16(bytes, RalIndexOffset(static_cast<std::uint16_t>(i + 1)),
           RalIndexWord(static_cast<std::uint16_t>(bytes.size())));
    bytes += static_cast<char>(prompts[i].attr);
    bytes += prompts[i].text.substr(0, std::min<std::size_t>(prompts[i].text.size(), 255));
  }
  return bytes;
}

}  // namespace tiva
