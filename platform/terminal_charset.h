// terminal_charset.h — how a screen cell's byte is drawn on the sysop's
// terminal: as the UTF-8 of its code page 437 glyph, or as the CP437 byte
// itself, chosen from the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tiva {

enum class TerminalCharset { kUtf8, kCp437 };

// "UTF-8" (in any case, with or without the dash) is UTF-8; every other
// character set is taken for a terminal that shows CP437 bytes (a Linux
// console with a PC font, or a terminal set to code page 437).
TerminalCharset CharsetForCodeset(std::string_view codeset);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG, as the C library reads them). The program's own locale stays "C":
// the kit's byte handling must not change with the sysop's settings. A
// locale that is named but not installed is judged by its name
// ("en_GB.UTF-8" is UTF-8).
TerminalCharset LocaleCharset();

// Appends what draws the cell byte `cell`. UTF-8: its CP437 glyph. CP437:
// the byte itself, except for the bytes a terminal may take as control
// codes instead of characters, 00h-1Fh, 7Fh and 80h-9Fh (9Bh begins an
// escape sequence even on the Linux console). Each of those is drawn as a
// plain ASCII character that looks like its glyph: 00h a space (it is
// blank), arrows and triangles '<' '>' '^' 'v', the accented letters and
// currency signs of 80h-9Fh their bare letter (e for an e acute).
void AppendCellGlyph(std::string& out, std::uint8_t cell, TerminalCharset charset);

}  // namespace tiva
