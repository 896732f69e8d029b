#include "platform/errno_to_dos.h"

#include <cerrno>
#include <cstring>

#include "platform/io_result.h"

namespace tiva {

namespace {
struct Translation {
  int host;
  int dos;
};

// The first matching row wins, so a second row for the same host error would have no effect. EINTR
// and EIO have none: their result depends on the operation that failed.
constexpr Translation kTranslations[] = {
    {ENOENT, dos_error::kFileNotFound},
    {ENOTDIR, dos_error::kPathNotFound},
    {ENAMETOOLONG, dos_error::kPathNotFound},
    {ELOOP, dos_error::kPathNotFound},
    {EMFILE, dos_error::kTooManyOpenFiles},
    {ENFILE, dos_error::kTooManyOpenFiles},
    {EACCES, dos_error::kAccessDenied},
    {EPERM, dos_error::kAccessDenied},
    {EROFS, dos_error::kAccessDenied},
    {EISDIR, dos_error::kAccessDenied},
    {ETXTBSY, dos_error::kAccessDenied},
    {EEXIST, dos_error::kAccessDenied},
    {EBUSY, dos_error::kAccessDenied},
    // A socket, or a device that is not there, where a file was expected.
    {ENXIO, dos_error::kAccessDenied},
    {ENODEV, dos_error::kAccessDenied},
    {ENOTEMPTY, dos_error::kAccessDenied},
    {EBADF, dos_error::kInvalidHandle},
    {ENOSPC, dos_error::kDiskWriteError},
    {EDQUOT, dos_error::kDiskWriteError},
    {EFBIG, dos_error::kDiskWriteError},
};
}  // namespace

int DosErrorFromErrno(int host_error, int fallback) {
  for (const Translation& t : kTranslations) {
    if (t.host == host_error) return t.dos;
  }
  return fallback;
}

std::string HostErrorText(int host_error) {
  // The door has one thread, so strerror's shared buffer is safe here.
  std::string words = std::strerror(host_error);
  // "No space left on device" reads inside a sentence in lower case; a
  // word in capitals ("I/O error") keeps them.
  if (words.size() > 1 && words[0] >= 'A' && words[0] <= 'Z' && (words[1] < 'A' || words[1] > 'Z'))
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  return words;
}

}  // namespace tiva
