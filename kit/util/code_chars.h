// code_chars.h — the character that starts a backtick code (`A14: and
// the like) in prompts, display files and any text the kit writes.
#pragma once

namespace tiva {

inline constexpr char kBacktick = '`';

}  // namespace tiva
