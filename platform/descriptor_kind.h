// descriptor_kind.h — what an inherited descriptor number is, so that a
// handle named in a drop file can be told apart from a stale number.
#pragma once

namespace tiva {

enum class DescriptorKind {
  kClosed,  // no open descriptor under that number (or a negative one)
  kSocket,
  kOther,  // a terminal, pipe, file or device
};

DescriptorKind DescriptorKindOf(int fd);

}  // namespace tiva
