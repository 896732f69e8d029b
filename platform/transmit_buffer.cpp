#include "platform/transmit_buffer.h"

#include <algorithm>
#include <span>

namespace tiva {

LinkWrite TransmitBuffer::WriteOut(int fd, bool is_socket, WriteGoal goal, int bound_ms, std::size_t& written,
                                   std::size_t limit) {
  written = 0;
  const std::size_t count = std::min(size_, limit);
  const LinkWrite result =
      WriteBounded(fd, is_socket, std::span<const std::uint8_t>(bytes_.get(), count), goal, bound_ms, written);
  // A partial write leaves the tail; moving it to the front keeps Append
  // a single store, and happens only when the descriptor is full.
  std::copy(bytes_.get() + written, bytes_.get() + size_, bytes_.get());
  size_ -= written;
  return result;
}

}  // namespace tiva
