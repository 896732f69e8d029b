// language.h — the caller's language: its record in Language.Ra, its
// compiled language file (.RAL) held open for the whole run, and numbered
// prompts read from that file with the built-in English texts behind them.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"
#include "kit/util/text.h"

namespace tiva {

// Picks the caller's language from ExitInfo's LanguageNumber (0 counts as
// 1), else language 1, else Language.DefaultRalName; fills LanguageInfo,
// opens the .RAL file and sets RalPromptCount. LanguageNumber becomes 1
// when it was 0 and 0 when only the default file or nothing was usable; it
// is kept when language 1 stood in for it. When no file is usable the
// built-in prompts serve; with ShowLanguageMessages the fallbacks are shown
// on standard output, with pauses, and the final warning is logged too.
void LoadLanguage(DoorState& state);

// Closes the .RAL file if it is open and sets RalPromptCount to 0.
void CloseLanguage(DoorState& state);

// The text of prompt `number` in the caller's language, with its colour as
// a "`A<attr>:" code (after the answer keys of a prompt that marks them).
// A prompt the file lacks or leaves empty comes from the built-in table
// (empty when that has none); a prompt the file cannot deliver (a read or
// seek fails) is empty.
Text<> GetPrompt(DoorState& state, std::uint16_t number);

}  // namespace tiva
