// backtick_codes.h — the kit's own codes: a backtick, a letter, optional
// numbers and a colon (`A7: sets light grey, `X+5: moves five columns
// right, `D196,40: writes a line of 40 characters), collected one
// character at a time in CodeBuffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/text/code_context.h"
#include "kit/util/text.h"

namespace tiva {

// The first stage of the expander. Nothing when the character is not its
// business (the option is off, or no code is being collected and it is
// not a backtick); otherwise the text to write in its place: empty while
// a code is collected or once it is carried out, the collected characters
// when they turn out not to be a code. Two backticks give one; a code
// that would grow past 10 characters is written out whole, with the
// character that made it too long.
std::optional<Text<>> ExpandBacktickChar(CodeContext& context, std::uint8_t ch);

// Carries out a complete code: `letter_and_arguments` is what stood
// between the backtick and the colon. Cursor coordinates end up within 1
// to 255 whatever the arithmetic; a G or D code without a comma does
// nothing.
void RunBacktickCode(DoorState& state, std::string_view letter_and_arguments);

}  // namespace tiva
