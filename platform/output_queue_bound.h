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
// half of kDrainTime for that, the bound halves, and when it hardly waited
// at all (less than kGrowWithin: the peer takes everything as it comes),
// the bound doubles, between kMin and kMax. Only
// the waits matter, not the queue's own count of what it holds, which on
// a local socket includes its overhead and drops only as whole pieces
// are read.
class OutputQueueBound {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMin = 256;
  // Where it starts (a serial driver's few KB), and how far it grows for a
  // peer that takes everything at once: there a piece per few KB would only
  // multiply the system calls and the peer's wake-ups.
  static constexpr std::size_t kStart = 4096;
  static constexpr std::size_t kMax = 65536;
  // Short enough that a stop key on a 100 KB/s connection ends the output
  // within half a KB.
  static constexpr Clock::duration kDrainTime = std::chrono::milliseconds(10);
  // A peer reading in bursts (a slow line's terminal) sometimes makes room
  // quickly too; only one that never keeps the door waiting earns more.
  static constexpr Clock::duration kGrowWithin = std::chrono::milliseconds(1);

  std::size_t bound() const { return bound_; }
  // What must be free in the queue before more is written.
  std::size_t room_to_wait_for() const { return bound_ / 2; }

  // The door waited `waited` for room_to_wait_for() to become free.
  void Waited(Clock::duration waited);
  // The first look at the queue after a piece as large as the bound was
  // written, `since_full_piece` after it: whether the queue was empty. A
  // peer that takes whole pieces at once never keeps the door waiting, so
  // without this it would be sent small pieces for ever, each costing a
  // system call and a wake-up of its reader. The bound doubles after two
  // such pieces in a row taken within kGrowWithin: a slow line's terminal,
  // reading in bursts, may empty the queue at once now and then, but not
  // twice in a row that quickly.
  void LookedAfterFullPiece(bool queue_empty, Clock::duration since_full_piece);

 private:
  std::size_t bound_ = kStart;
  int quick_takes_ = 0;  // full pieces in a row taken within kGrowWithin
};

}  // namespace tiva
