#include "kit/util/dos_error_text.h"

#include "platform/errno_to_dos.h"
#include "platform/io_result.h"

namespace tiva {

namespace {

struct ErrorName {
  int error;
  const char* text;
};

// The first row that matches wins, so a second row for the same number would have no effect.
constexpr ErrorName kErrorNames[] = {
    {dos_error::kFileNotFound, "file not found"},
    {dos_error::kPathNotFound, "path not found"},
    {dos_error::kTooManyOpenFiles, "too many open files"},
    {dos_error::kAccessDenied, "access denied"},
    {dos_error::kInvalidHandle, "invalid file handle"},
    {dos_error::kSharingViolation, "sharing violation"},
    {dos_error::kLockViolation, "lock violation"},
    {dos_error::kReadPastEnd, "read past the end of the file"},
    {dos_error::kDiskWriteError, "disk write error"},
    {dos_error::kFileNotOpen, "file not open"},
    {dos_error::kInvalidNumericFormat, "invalid numeric format"},
    {dos_error::kRangeCheck, "range check error"},
    {dos_error::kInvalidScreenRow, "screen row out of range"},
};

}  // namespace

std::string DosErrorText(int error) {
  for (const ErrorName& name : kErrorNames) {
    if (name.error == error) return name.text;
  }
  // A number that no row names keeps its value in the text: 77 gives "error 77".
  return "error " + std::to_string(error);
}

std::string IoErrorText(int error, int host_error) {
  return host_error != 0 ? HostErrorText(host_error) : DosErrorText(error);
}

}  // namespace tiva
