// transmit_buffer.h — output held back in the program, the way a serial
// driver holds it, so that a burst of bytes reaches the descriptor in one
// write instead of one write per byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/link_io.h"

namespace tiva {

class TransmitBuffer {
 public:
  // As much as the system's queue may be given at once (see
  // OutputQueueBound): a slow link holds far less, as its bound says.
  static constexpr std::size_t kCapacity = 65536;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  bool full() const { return size_ == kCapacity; }

  // Takes one byte; false (and nothing taken) when the buffer is full.
  bool Append(std::uint8_t byte) {
    if (full()) return false;
    bytes_[size_++] = byte;
    return true;
  }
  // Takes as many of `bytes` as there is room for; how many it took.
  std::size_t Append(std::span<const std::uint8_t> bytes) {
    const std::size_t taken = std::min(bytes.size(), kCapacity - size_);
    std::copy_n(bytes.begin(), taken, bytes_.get() + size_);
    size_ += taken;
    return taken;
  }
  // Discards everything held.
  void Clear() { size_ = 0; }

  // Writes the first `limit` held bytes (all of them by default) to `fd`
  // (see WriteBounded for `goal` and the bound); what went is removed, the
  // rest stays in order. `written` tells how many reached the descriptor.
  [[nodiscard]] LinkWrite WriteOut(int fd, bool is_socket, WriteGoal goal, int bound_ms, std::size_t& written,
                                   std::size_t limit = kCapacity);

 private:
  // Not cleared when made: only what is used is ever touched.
  std::unique_ptr<std::uint8_t[]> bytes_{new std::uint8_t[kCapacity]};
  std::size_t size_ = 0;
};

}  // namespace tiva
