// errno_to_dos.h — host error numbers translated into the DOS error numbers
// the kit reports.
#pragma once

#include <string>

namespace tiva {

// The DOS error for `host_error` (an errno value). Errors without a DOS
// counterpart give `fallback`, which callers pick per operation (a failed
// write is a disk write error, a failed read access denied).
int DosErrorFromErrno(int host_error, int fallback);

// The host's own words for `host_error` (an errno value), starting in lower
// case so that they read inside a sentence: "no space left on device".
std::string HostErrorText(int host_error);

}  // namespace tiva
