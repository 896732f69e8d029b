// dos_error_text.h — DOS and run-time error numbers in words, for the
// sysop's notes on the host side.
#pragma once

#include <string>

namespace tiva {

// "file not found" for 2, "invalid numeric format" for 106, ...; "error N"
// for a number without a name.
std::string DosErrorText(int error);

// The cause of a failed host operation in words: the host's own
// (`host_error`, an errno value, "no space left on device") where it gave
// one, else DosErrorText(`error`).
std::string IoErrorText(int error, int host_error);

}  // namespace tiva
