// choose.h — hot-key questions: one key out of a set, answered without
// Enter, and the yes-or-no question in the caller's language.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// The language's answer keys: the first character of each prompt.
inline constexpr std::uint16_t kYesPromptNumber = 1;
inline constexpr std::uint16_t kNoPromptNumber = 2;

// Waits for one key out of `keys` (upper and lower case alike) and returns
// it upper-cased; Enter gives `default_key` when that is one of `keys`
// (with 0, or a key not in the set, Enter answers nothing). Every other key,
// extended keys included, is ignored. The answer is echoed on both screens
// with a line end. With no keys at all nothing could answer: NUL comes back
// at once and nothing is echoed.
char Choose(DoorState& state, std::string_view keys, char default_key = 0);

enum class YesNo : std::uint8_t { kNo, kYes };

// A yes-or-no answer, with the caller's language's keys for yes and no
// (prompts 1 and 2; the built-in Y and N when the language's coincide or
// are blank); Enter gives `default_answer`.
YesNo ChooseYesNo(DoorState& state, YesNo default_answer);

}  // namespace tiva
