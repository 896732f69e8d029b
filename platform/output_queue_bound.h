// output_queue_bound.h — how much of the door's output may wait in the
// system's queue for one connection (the socket's send queue, a serial
// line's driver buffer), where nothing can take it back any more.
#pragma once

#include <chrono>
#include <cstddef>

namespace tiva {

// A serial driver holds a few KB, so a purge or a stop key takes effect
// within what the line sends in a moment. The same holds here: the bound
// follows how long the connection takes for half of it. The door writes
// more only once half the bound is free; when it had to wait longer than
// half of kDrainTime for that, the bound halves, and when it waited less
// than an eighth of it, the bound doubles, between kMin and kMax. Only
// the waits matter, not the queue's own count of what it holds, which on
// a local socket includes its overhead and drops only as whole pieces
// are read.
class OutputQueueBound {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMin = 256;
  static constexpr std::size_t kMax = 4096;
  static constexpr Clock::duration kDrainTime = std::chrono::milliseconds(20);

  std::size_t bound() const { return bound_; }
  // What must be free in the queue before more is written.
  std::size_t room_to_wait_for() const { return bound_ / 2; }

  // The door waited `waited` for room_to_wait_for() to become free.
  void Waited(Clock::duration waited);

 private:
  std::size_t bound_ = kMax;
};

}  // namespace tiva
