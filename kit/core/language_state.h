// language_state.h — what the kit keeps about the caller's language for the
// whole run: the options a door may set before StartDoor, the language
// record, and the compiled language file held open for prompt lookups.
#pragma once

#include <cstdint>

#include "kit/records/language_info.h"
#include "kit/util/text.h"
#include "platform/files.h"

namespace tiva {

inline constexpr std::size_t kRalNameMax = 60;

struct LanguageState {
  // Kit options: a door may change them before StartDoor.
  bool ShowLanguageMessages = true;                  // say on the local screen when a language fails
  bool UseRalColours = true;                         // give prompts the colour the language file sets
  Text<kRalNameMax> DefaultRalName = "ENGLISH.RAL";  // the file tried when no language works

  // The current language's record; all zero until LoadLanguage reads one.
  LanguageInfoRecord LanguageInfo;
  // The largest prompt number the open file can answer; 0 while none is open.
  std::uint16_t RalPromptCount = 0;
  // The open .RAL file, valid while ral_open is true.
  FileHandle ral_file = -1;
  bool ral_open = false;
};

}  // namespace tiva
