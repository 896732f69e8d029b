// text_utils.h — the kit's text operations: decimal and hexadecimal
// conversion, padding, trimming, upper-casing for code page 437 and
// directory-path completion. All are pure; a text argument longer than 255
// characters is cut to 255 first, as storing it in a text would.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/util/text.h"

namespace tiva {

// The hexadecimal digits, by position, that ByteToHex and HexToByte use.
inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Decimal digits of `value` without sign or leading zeros; "0" for zero
// and for every negative value.
Text<> NumberToText(std::int32_t value);

// `count` copies of `ch`.
Text<> RepeatChar(char ch, std::uint8_t count);

// `text` right-justified in `width` with `fill` in front; a text as long as
// `width` or longer comes back unchanged, never cut.
Text<> PadLeft(std::string_view text, std::uint8_t width, char fill);
// PadLeft with spaces.
Text<> PadLeftSpaces(std::string_view text, std::uint8_t width);

// `text` left-justified in `width` with `fill` after it; never cut.
Text<> PadRight(std::string_view text, std::uint8_t width, char fill);
// PadRight with spaces.
Text<> PadRightSpaces(std::string_view text, std::uint8_t width);

// The last character of `text`; NUL when it is empty.
char LastChar(std::string_view text);

// True for the characters every trim removes: NUL, Tab, space and 255.
bool IsBlank(char ch);

// `text` without leading blanks.
Text<> TrimLeft(std::string_view text);
// `text` without trailing blanks.
Text<> TrimRight(std::string_view text);
// `text` without blanks at either end.
Text<> Trim(std::string_view text);

// The trimmed path with a backslash appended, unless it is empty or already
// ends in ':', '\' or '/' (a host directory that ends in '/' stays as it is).
Text<> WithBackslash(std::string_view path);

// The upper-case form of `ch`: a-z and eight code page 437 letters with
// diaeresis, acute, tilde, cedilla or ring; everything else unchanged.
char UpCaseChar(char ch);
// Every character of `text` through UpCaseChar.
Text<> UpCaseText(std::string_view text);

// Parses a whole text (no trimming) as an optional sign followed by decimal
// digits or by '$' and hexadecimal digits. False, with `value` untouched,
// when anything else is there or the number does not fit in 32 bits (a
// hexadecimal number is a 32-bit pattern, so $FFFFFFFF is -1).
bool ParseInteger(std::string_view text, std::int32_t& value);

// The trimmed text as a number (ParseInteger); 0 on any error.
std::int32_t TextToNumber(std::string_view text);

// Two upper-case hexadecimal digits of `value`.
Text<> ByteToHex(std::uint8_t value);

// The 8-bit value of the hexadecimal digits in `text`, in either case; other
// characters are skipped and only the last two digits count.
std::uint8_t HexToByte(std::string_view text);

}  // namespace tiva
