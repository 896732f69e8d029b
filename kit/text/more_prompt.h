// more_prompt.h — the More prompt of the caller's language: the question a
// display asks after each screenful, which a door may ask itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kit/core/door_state.h"
#include "kit/util/text.h"

namespace tiva {

// The More prompt's number in the language file; its first three
// characters are the answer keys (continue, stop, non-stop), the fourth a
// separator, the rest the question.
inline constexpr std::uint16_t kMorePromptNumber = 68;
inline constexpr std::size_t kMorePromptMax = 80;

// The prompt as the caller's language has it, or the built-in one when the
// language's is too short to hold its keys and a separator.
struct MorePrompt {
  Text<kMorePromptMax> text;
  std::array<char, 3> keys{};  // upper-cased: continue, stop, non-stop
};

MorePrompt FetchMorePrompt(DoorState& state);

enum class MoreAnswer : std::uint8_t {
  kContinue,  // the first key, or Enter
  kStop,      // the second key
  kNonStop,   // the third key: no more questions
  kUnseen,    // output is stopped: nobody could see the question, so it is not asked
};

// Shows the question of `prompt` in light grey at the cursor, waits for one
// of its keys (either case; Enter is the first; other keys are ignored),
// then puts the colour back and rubs the question out.
MoreAnswer AskMore(DoorState& state, const MorePrompt& prompt);

// AskMore with the caller's language's prompt.
MoreAnswer AskMore(DoorState& state);

}  // namespace tiva
