// prompt_defaults.h — the kit's built-in English prompts, which stand in
// for every prompt the caller's language file does not supply.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tiva {

// One built-in prompt.
struct DefaultPromptEntry {
  std::uint16_t number;
  std::string_view text;
};

// The built-in text of prompt `number`; empty for a number without one.
std::string_view DefaultPrompt(std::uint16_t number);

// Every built-in prompt, in rising number order.
std::span<const DefaultPromptEntry> DefaultPrompts();

}  // namespace tiva
