#include "kit/text/more_prompt.h"

#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/text/language.h"
#include "kit/text/prompt_defaults.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

// Three answer keys and a separator come before the question.
constexpr std::size_t kMoreQuestionStart = 4;

char WaitAnswer(DoorState& state, const MorePrompt& prompt) {
  for (;;) {
    const std::uint8_t key = WaitKey(state);
    if (key == 0) {
      WaitKey(state);  // an extended key answers nothing
      continue;
    }
    const char answer = key == kCr ? prompt.keys[0] : UpCaseChar(static_cast<char>(key));
    for (const char k : prompt.keys) {
      if (answer == k) return answer;
    }
  }
}

}  // namespace

MorePrompt FetchMorePrompt(DoorState& state) {
  MorePrompt prompt;
  prompt.text = GetPrompt(state, kMorePromptNumber);
  // Without three answer keys and a separator the pager could neither be
  // answered nor erase its question.
  if (prompt.text.size() < kMoreQuestionStart) prompt.text = DefaultPrompt(kMorePromptNumber);
  for (std::size_t i = 0; i < prompt.keys.size(); ++i) prompt.keys[i] = UpCaseChar(prompt.text[i]);
  return prompt;
}

MoreAnswer AskMore(DoorState& state, const MorePrompt& prompt) {
  // A prompt nobody can see would wait for an answer nobody gives.
  if (OutputStopped(state)) return MoreAnswer::kUnseen;
  const std::uint8_t saved_attr = state.output.CurrentAttr;
  const std::string_view question = prompt.text.view().substr(kMoreQuestionStart);
  Write(state, Text<>("`A7:") + question);
  if (OutputStopped(state)) return MoreAnswer::kUnseen;

  const char answer = WaitAnswer(state, prompt);

  Write(state, Text<>("`A") + NumberToText(saved_attr).view() + ":");
  std::string erase;
  for (std::size_t i = 0; i < question.size(); ++i) erase += "\b \b";
  Write(state, erase);
  if (answer == prompt.keys[1]) return MoreAnswer::kStop;
  if (answer == prompt.keys[0]) return MoreAnswer::kContinue;
  return MoreAnswer::kNonStop;
}

MoreAnswer AskMore(DoorState& state) { return AskMore(state, FetchMorePrompt(state)); }

}  // namespace tiva
