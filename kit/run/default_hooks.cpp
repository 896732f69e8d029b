#include "kit/run/default_hooks.h"

#include <string>

#include "kit/core/std_output.h"
#include "kit/term/link.h"
#include "kit/text/display_file.h"
#include "kit/text/language.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::uint16_t kPromptLockedOut = 37;

// Prompts of the time warnings.
constexpr std::uint16_t kPromptMinutes = 40;
constexpr std::uint16_t kPromptTimeExceeded = 64;
constexpr std::uint16_t kPromptTimeRemaining = 65;

// Prompts and minutes of the inactivity warning and goodbye.
constexpr std::uint16_t kPromptTimeoutDisconnect = 66;
constexpr std::uint16_t kPromptTimeoutWarning = 67;
constexpr std::uint16_t kWarningMinutes = 3;
constexpr std::uint16_t kDisconnectMinutes = 4;

}  // namespace

void DefaultTimeLeftHook(DoorState& state, std::uint16_t minutes_left) {
  if (minutes_left >= 1 && minutes_left <= 3) {
    std::string line(GetPrompt(state, kPromptTimeRemaining).view());
    line += ' ';
    line += NumberToText(minutes_left).view();
    line += ' ';
    line += GetPrompt(state, kPromptMinutes).view();
    line += "!\a";
    WriteLine(state, line);
  } else if (minutes_left == 0) {
    WriteLine(state, GetPrompt(state, kPromptTimeExceeded).view());
    // Bounded: a caller who no longer reads does not hold the door.
    WaitOutputDrained(state);
  }
}

void DefaultLockOutText(DoorState& state) {
  if (DisplayFile(state, "LockOut", "", Paging::kOff) == 0) return;
  WriteLine(state, GetPrompt(state, kPromptLockedOut).view());
}

bool DefaultInactivityHook(DoorState& state, std::uint16_t idle_minutes) {
  // Polls can be more than a minute apart, so the count may jump past 4
  // (3 then 5): every value from 4 on disconnects.
  if (idle_minutes == kWarningMinutes) {
    std::string line(GetPrompt(state, kPromptTimeoutWarning).view());
    line += '\a';
    WriteLine(state, line);
    return false;
  }
  if (idle_minutes < kDisconnectMinutes) return false;
  std::string line(GetPrompt(state, kPromptTimeoutDisconnect).view());
  line += '\a';
  WriteLine(state, line);
  // Bounded: a caller who no longer reads does not hold the door.
  WaitOutputDrained(state);
  return true;
}

}  // namespace tiva
