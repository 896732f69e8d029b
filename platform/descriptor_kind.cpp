/*
 * Sorts a descriptor by the file type fstat gives; any fstat failure counts as closed.
 */
#include "platform/descriptor_kind.h"

#include <sys/stat.h>

namespace tiva {

DescriptorKind DescriptorKindOf(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return DescriptorKind::kClosed;
  return S_ISSOCK(info.st_mode) ? DescriptorKind::kSocket : DescriptorKind::kOther;
}

}  // namespace tiva
