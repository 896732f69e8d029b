// code_chars.h — the grammar of the kit's backtick codes (`A14:, `X+5:,
// `D196,40: and the like) in prompts, display files and any text the kit
// writes: a backtick, a code letter, argument characters, a colon. Every
// part of the kit that recognises, measures or strips a code asks here.
#pragma once

#include <string_view>

namespace tiva {

inline constexpr char kBacktick = '`';
// What ends a code.
inline constexpr char kBacktickCodeEnd = ':';
// The letters that name a code, in upper case (either case names it).
inline constexpr std::string_view kBacktickCodeLetters = "ABCDEFGHLSXY";
// The characters a code's arguments are written with.
inline constexpr std::string_view kBacktickArgumentChars = "+,-0123456789";

// True for a code letter; `upper` is the character upper-cased.
constexpr bool IsBacktickCodeLetter(char upper) { return kBacktickCodeLetters.find(upper) != std::string_view::npos; }

// True for a character of a code's arguments.
constexpr bool IsBacktickArgumentChar(char ch) { return kBacktickArgumentChars.find(ch) != std::string_view::npos; }

}  // namespace tiva
