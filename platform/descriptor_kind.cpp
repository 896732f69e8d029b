#include "platform/descriptor_kind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace tiva {

DescriptorKind DescriptorKindOf(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return DescriptorKind::kClosed;
  return S_ISSOCK(info.st_mode) ? DescriptorKind::kSocket : DescriptorKind::kOther;
}

std::string NotAConnection(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return {};
  if (S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode) || isatty(fd) != 0) return {};
  std::string what = "a descriptor of another kind";
  if (S_ISREG(info.st_mode)) what = "the file";
  if (S_ISDIR(info.st_mode)) what = "the folder";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) what = "the device";
  std::string path(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), path.data(), path.size());
  path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (!path.empty()) what += " " + path;
  if (S_ISCHR(info.st_mode)) what += ", which is no terminal";
  return "descriptor " + std::to_string(fd) + " is " + what + ", not a connection to a caller";
}

}  // namespace tiva
