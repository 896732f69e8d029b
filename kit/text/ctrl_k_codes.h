// ctrl_k_codes.h — the BBS's Ctrl-K codes: Ctrl-K and one character insert
// system data (counts, the node, the day, the time, the date), clear to
// the end of the line, hang up, or arm a buffer that collects a colour, a
// prompt number or a display file's name.
#pragma once

#include <cstdint>

#include "kit/text/code_context.h"
#include "kit/util/text.h"

namespace tiva {

// The text of the Ctrl-K code `code` (upper-cased first); empty for a
// code that only acts or arms a buffer, and for one that is not a code.
// The hang-up is carried out only when acting unrestricted, and never in
// a local logon.
Text<> CtrlKCode(CodeContext& context, std::uint8_t code);

}  // namespace tiva
