// key_reader.h — keys read from a descriptor without blocking, decoded by
// KeyDecoder, with a lone ESC delivered after a short silence.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace tiva {

// Milliseconds of a clock that never goes back; injected so that tests can
// move time by hand.
using MillisecondClock = std::function<std::int64_t()>;

// CLOCK_MONOTONIC in milliseconds.
std::int64_t MonotonicMilliseconds();

// How long a held-back ESC waits for the rest of its sequence: terminals
// send a sequence in one piece, a person cannot type that fast.
inline constexpr std::int64_t kEscapeTimeoutMs = 50;

// Reads the descriptor only when asked and never waits for it. Once the
// descriptor reports end of file or a hang-up it is no longer read or
// offered for waking, so a dead source cannot make the poll loop spin.
// Does not own the descriptor.
class KeyReader {
 public:
  // Reads `fd` (-1: never a key), timing the ESC wait with `clock`.
  KeyReader(int fd, MillisecondClock clock);

  // Reads what has arrived (when no decoded key is left) and reports
  // whether a key can be taken. A held-back ESC counts once it has waited
  // kEscapeTimeoutMs.
  bool KeyWaiting();
  // The oldest decoded key; Key{} when there is none.
  Key ReadKey();
  // See Keyboard::MillisecondsToHeldKey.
  int MillisecondsToHeldKey() const;
  // The descriptor, while it may still bring keys.
  void AddWakeDescriptors(std::vector<int>& fds) const;
  // True once the descriptor has ended.
  bool Ended() const { return ended_; }

 private:
  void ReadAvailable();

  int fd_;
  MillisecondClock clock_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  std::int64_t last_byte_ms_ = 0;
  bool ended_ = false;
};

}  // namespace tiva
