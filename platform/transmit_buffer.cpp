#include "platform/transmit_buffer.h"

#include <algorithm>
#include <span>

namespace tiva {

LinkWrite TransmitBuffer::WriteOut(int fd, bool is_socket, WriteGoal goal, int bound_ms, std::size_t& written,
                                   std::size_t limit) {
  written = 0;
  const std::size_t count = std::min(size_, limit);
  const LinkWrite result =
      WriteBounded(fd, is_socket, std::span<const std::uint8_t>(bytes_.data(), count), goal, bound_ms, written);
  // A partial write leaves the tail; moving it to the front keeps Append
  // a single store, and happens only when the descriptor is full.
  std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(written), bytes_.begin() + static_cast<std::ptrdiff_t>(size_),
            bytes_.begin());
  size_ -= written;
  return result;
}

}  // namespace tiva
