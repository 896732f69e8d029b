// ascii_case.h — case-insensitive comparison of names the way DOS folds
// them: only the ASCII letters a-z and A-Z are treated as equal.
#pragma once

#include <string_view>

namespace tiva {

// The byte with a-z turned into A-Z; every other byte unchanged.
char AsciiUpper(char c);

// True when both names have the same bytes apart from ASCII letter case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tiva
