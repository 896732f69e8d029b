#include "platform/whole_transfer.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace tiva {

namespace {

bool TryAgain(int host_error) { return host_error == EINTR && !HangupSignalled(); }

}  // namespace

Transfer ReadWhole(int fd, std::span<std::uint8_t> buffer) {
  Transfer transfer;
  while (transfer.bytes < buffer.size()) {
    const ssize_t n = read(fd, buffer.data() + transfer.bytes, buffer.size() - transfer.bytes);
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

Transfer WriteWhole(int fd, std::span<const std::uint8_t> bytes) {
  Transfer transfer;
  while (transfer.bytes < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + transfer.bytes, bytes.size() - transfer.bytes);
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

}  // namespace tiva
