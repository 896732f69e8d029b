#include "kit/text/choose.h"

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/node/dates.h"
#include "kit/text/language.h"
#include "kit/text/prompt_defaults.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

bool InSet(std::string_view keys, char upper) {
  for (const char k : keys) {
    if (UpCaseChar(k) == upper) return true;
  }
  return false;
}

// The answer key a prompt starts with (its colour code aside), upper-cased;
// the built-in one when the language's prompt begins with a blank.
char AnswerKey(DoorState& state, std::uint16_t number) {
  const Text<> prompt = WithoutCodes(GetPrompt(state, number).view());
  const char key = prompt.empty() ? '\0' : UpCaseChar(prompt[0]);
  if (static_cast<unsigned char>(key) > ' ') return key;
  return UpCaseChar(DefaultPrompt(number)[0]);
}

}  // namespace

char Choose(DoorState& state, std::string_view keys, char default_key) {
  if (keys.empty()) return '\0';
  const char fallback = InSet(keys, UpCaseChar(default_key)) ? UpCaseChar(default_key) : '\0';
  for (;;) {
    const std::uint8_t key = WaitKey(state);
    if (key == 0) {
      WaitKey(state);  // an extended key's scan code goes with it
      continue;
    }
    const char answer = key == kCr ? fallback : UpCaseChar(static_cast<char>(key));
    // Enter without a default, and the control keys, answer nothing.
    if (static_cast<unsigned char>(answer) <= ' ' || !InSet(keys, answer)) continue;
    // Doubled so that a backtick key shows as itself.
    WriteLine(state, answer == '`' ? std::string_view("``") : std::string_view(&answer, 1));
    return answer;
  }
}

YesNo ChooseYesNo(DoorState& state, YesNo default_answer) {
  char yes = AnswerKey(state, kYesPromptNumber);
  char no = AnswerKey(state, kNoPromptNumber);
  if (yes == no) {
    yes = UpCaseChar(DefaultPrompt(kYesPromptNumber)[0]);
    no = UpCaseChar(DefaultPrompt(kNoPromptNumber)[0]);
  }
  const char keys[] = {yes, no};
  const char answer = Choose(state, std::string_view(keys, 2), default_answer == YesNo::kYes ? yes : no);
  return answer == yes ? YesNo::kYes : YesNo::kNo;
}

}  // namespace tiva
