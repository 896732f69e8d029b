// print.h — formatted output with the kit's codes: a pattern with "{}"
// placeholders (see format_text.h), written to standard output as one write
// statement, so the backtick and control codes in the pattern act as they
// do in the BBS's own texts.
#pragma once

#include <string>

#include "kit/core/door_state.h"
#include "kit/core/std_output.h"
#include "kit/util/format_text.h"

namespace tiva {

// Writes `pattern` with its placeholders replaced by `args`, as one Write:
//   Print(state, "`A14:Hello {}, you have {} minutes`A7:", name, minutes);
// The pattern's codes act (colours, cursor moves, prompts); an argument is
// shown as written, so a caller's name holding a backtick or a control
// character cannot act as a code (wrap a text in CodeText to let it act).
// The pattern is checked at compile time against the arguments' count.
template <typename... Args>
void Print(DoorState& state, FormatPattern<std::type_identity_t<Args>...> pattern, const Args&... args) {
  Write(state, FormatText(pattern.text, {FormatArg(args)...}, ArgumentText::kAsData));
}

// Print followed by a DOS line end, as one write statement.
template <typename... Args>
void PrintLine(DoorState& state, FormatPattern<std::type_identity_t<Args>...> pattern, const Args&... args) {
  WriteLine(state, FormatText(pattern.text, {FormatArg(args)...}, ArgumentText::kAsData));
}

}  // namespace tiva
