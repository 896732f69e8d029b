// descriptor_kind.h — what an inherited descriptor number is, so that a
// handle named in a drop file can be told apart from a stale number.
#pragma once

#include <string>

namespace tiva {

enum class DescriptorKind {
  kClosed,  // no open descriptor under that number (or a negative one)
  kSocket,
  kOther,  // a terminal, pipe, file or device
};

DescriptorKind DescriptorKindOf(int fd);

// Empty when descriptor `fd` could carry a caller (a socket, a terminal, a
// pipe) or is not open (opening it says so); otherwise what it is, for the
// sysop: "descriptor 3 is the file /srv/x.log, not a connection to a
// caller" (a regular file, a directory, a device that is no terminal such
// as /dev/null).
std::string NotAConnection(int fd);

}  // namespace tiva
