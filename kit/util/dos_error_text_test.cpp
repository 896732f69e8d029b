/*
 * Holds a sample of the named errors to their exact wording, and numbers without a name to the
 * fallback.
 */
#include "kit/util/dos_error_text.h"

#include <gtest/gtest.h>

#include "platform/io_result.h"

namespace tiva {
namespace {

TEST(DosErrorTextTest, NamesTheErrorsTheKitReports) {
  struct Case {
    int error;
    const char* text;
  };
  // Neither 77 nor 0 has a row, so 0 gets no wording of its own.
  const Case cases[] = {
      {dos_error::kFileNotFound, "file not found"},
      {dos_error::kPathNotFound, "path not found"},
      {dos_error::kAccessDenied, "access denied"},
      {dos_error::kReadPastEnd, "read past the end of the file"},
      {dos_error::kDiskWriteError, "disk write error"},
      {dos_error::kInvalidNumericFormat, "invalid numeric format"},
      {77, "error 77"},
      {0, "error 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorText(c.error), c.text) << c.error;
}

}  // namespace
}  // namespace tiva
