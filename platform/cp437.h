// cp437.h — the PC's code page 437 as Unicode, for drawing the local screen
// on a UTF-8 terminal and for reading characters typed there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tiva {

// The character a PC screen shows for byte `ch`, including the glyphs of
// the control codes (01h a smiling face, 1Bh a left arrow, 7Fh a house).
// 00h and FFh show nothing and are drawn as a space.
char32_t Cp437ToUnicode(std::uint8_t ch);

// Appends the UTF-8 encoding of the glyph of CP437 byte `cp437` to `out`.
// The result is always a printable character, never a control byte.
void AppendUtf8(std::string& out, std::uint8_t cp437);

// The character byte `ch` stands for in text another machine reads, where
// controls must stay controls: below 80h the ASCII character (control
// codes included), 80h..FEh the glyph, FFh the no-break space.
char32_t Cp437TextToUnicode(std::uint8_t ch);

// Appends the UTF-8 encoding of `code` (at most U+10FFFF) to `out`.
void AppendUtf8Code(std::string& out, char32_t code);

// The byte in the upper half of the code page (80h..FEh) that shows `code`,
// or nothing when the code page has no such character. Control-code glyphs
// are not looked up, so typed text never turns into control characters.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code);

}  // namespace tiva
