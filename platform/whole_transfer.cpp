#include "platform/whole_transfer.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace tiva {

namespace {

bool TryAgain(int host_error) { return host_error == EINTR && !HangupSignalled(); }

// Repeats `step` (a read or a write of what is left) until every byte has
// gone, the host reports an error or the end, or an ending signal came.
template <class Byte, class Step>
Transfer Whole(std::span<Byte> bytes, Step step) {
  Transfer transfer;
  while (transfer.bytes < bytes.size()) {
    const ssize_t n = step(bytes.data() + transfer.bytes, bytes.size() - transfer.bytes);
    if (n < 0 && TryAgain(errno)) continue;
    if (n < 0) {
      transfer.host_error = errno;
      break;
    }
    if (n == 0) break;
    transfer.bytes += static_cast<std::size_t>(n);
  }
  return transfer;
}

}  // namespace

Transfer ReadWhole(int fd, std::span<std::uint8_t> buffer) {
  return Whole(buffer, [fd](std::uint8_t* at, std::size_t count) { return read(fd, at, count); });
}

Transfer WriteWhole(int fd, std::span<const std::uint8_t> bytes) {
  return Whole(bytes, [fd](const std::uint8_t* at, std::size_t count) { return write(fd, at, count); });
}

}  // namespace tiva
