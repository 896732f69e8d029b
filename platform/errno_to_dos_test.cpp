#include "platform/errno_to_dos.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/io_result.h"

namespace tiva {
namespace {

TEST(ErrnoToDosTest, TranslatesTheCommonErrors) {
  struct Case {
    int host, fallback, dos;
  };
  // Rows for translated errors have a fallback unlike the expected number, so a missed lookup
  // shows. EINTR and EIO each come twice with different fallbacks, which no fixed translation
  // could satisfy.
  constexpr Case kCases[] = {
      {ENOENT, 5, dos_error::kFileNotFound},
      {ENOTDIR, 5, dos_error::kPathNotFound},
      {EACCES, 101, dos_error::kAccessDenied},
      {EPERM, 101, dos_error::kAccessDenied},
      {EMFILE, 5, dos_error::kTooManyOpenFiles},
      {EBADF, 5, dos_error::kInvalidHandle},
      {ELOOP, 5, dos_error::kPathNotFound},  // links that lead nowhere
      {ENXIO, 101, dos_error::kAccessDenied},
      {ENODEV, 101, dos_error::kAccessDenied},
      // A transfer a hang-up cut short fails the way its operation fails.
      {EINTR, dos_error::kDiskWriteError, dos_error::kDiskWriteError},
      {EINTR, dos_error::kAccessDenied, dos_error::kAccessDenied},
      {ENOSPC, 5, dos_error::kDiskWriteError},
      {EIO, dos_error::kDiskWriteError, dos_error::kDiskWriteError},  // no DOS twin
      {EIO, dos_error::kAccessDenied, dos_error::kAccessDenied},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.dos, DosErrorFromErrno(c.host, c.fallback)) << c.host;
}

TEST(ErrnoToDosTest, HostErrorsAreNamedInTheHostsOwnWordsInsideASentence) {
  EXPECT_EQ(HostErrorText(ENOSPC), "no space left on device");
  EXPECT_EQ(HostErrorText(EROFS), "read-only file system");
  EXPECT_EQ(HostErrorText(EDQUOT), "disk quota exceeded");
  EXPECT_EQ(HostErrorText(EACCES), "permission denied");
  EXPECT_EQ(HostErrorText(EIO), "input/output error");
}

}  // namespace
}  // namespace tiva
