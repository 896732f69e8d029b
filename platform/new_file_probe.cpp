#include "platform/new_file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/errno_to_dos.h"

namespace tiva {

namespace {

// One byte is written, so that a full disk shows as one.
int ProbeWrite(int fd) {
  const char byte = 0;
  const int error = write(fd, &byte, 1) == 1 ? 0 : errno;
  (void)close(fd);  // nothing the door keeps is in it
  return error;
}

int ProbeNamed(const std::string& host_directory) {
  std::string name = host_directory;
  if (!name.ends_with('/')) name += '/';
  name += ".tiva-probe-" + std::to_string(getpid());
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? 0 : errno;  // a probe of ours left by a killed run: the folder took it
  const int error = ProbeWrite(fd);
  (void)unlink(name.c_str());
  return error;
}

}  // namespace

std::string NewFileProblem(const std::string& host_directory) {
  int error = 0;
  const int fd = open(host_directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    error = ProbeWrite(fd);
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    error = ProbeNamed(host_directory);  // a file system without nameless files
  } else {
    error = errno;
  }
  return error == 0 ? std::string() : HostErrorText(error);
}

std::string WriteProblem(const std::string& host_path) {
  struct stat info {};
  if (stat(host_path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    return access(host_path.c_str(), W_OK) == 0 ? std::string() : HostErrorText(errno);
  }
  if (errno != ENOENT) return HostErrorText(errno);
  const std::size_t slash = host_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
  return NewFileProblem(folder);
}

std::optional<std::uint64_t> FreeBytes(const std::string& host_directory) {
  struct statvfs info {};
  if (statvfs(host_directory.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace tiva
