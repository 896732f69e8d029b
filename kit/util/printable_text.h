// printable_text.h — text made safe for the error stream, which may be the
// sysop's terminal: what the kit reports there may hold bytes from the
// caller or from BBS files.
#pragma once

#include <string>
#include <string_view>

namespace tiva {

// `text` without CR and LF, with every other byte outside printable ASCII
// shown as '?'.
std::string PrintableText(std::string_view text);

}  // namespace tiva
