// serial_port.h — the caller's link, in the terms of a PC serial-port driver.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tiva {

inline constexpr std::uint16_t kDriverReady = 0x1954;         // answer of a successful Init
inline constexpr std::uint16_t kStatusCarrier = 0x0080;       // carrier detect
inline constexpr std::uint16_t kStatusReceiveReady = 0x0100;  // a character can be read
inline constexpr std::uint16_t kStatusTransmitEmpty = 0x4000;

// What the door does while its output waits for room in a link that takes
// nothing: called about once a timer tick during such a wait, with the
// milliseconds since the link last took a byte. False gives the link up
// (it counts as lost). Output written while it runs does not wait for room
// (the link is stalled, and waiting there would hold the wait that called
// it): it is held as far as there is room and the rest is dropped.
using OutputWait = std::function<bool(int stalled_ms)>;

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the port; returns kDriverReady on success, anything else on failure.
  virtual std::uint16_t Init() = 0;
  // Why the last Init failed, in a few words (often the system's error
  // text); empty when nothing is known.
  virtual std::string FailureReason() const { return {}; }
  // Sends what is held back (as Push) and closes the port. An inherited
  // connection stays open for its owner.
  virtual void Deinit() = 0;
  // Status word: kStatusCarrier, kStatusReceiveReady, kStatusTransmitEmpty
  // (nothing held back by Send and nothing left in the system's queue).
  virtual std::uint16_t Status() = 0;
  // Queues one byte for the caller. It may be held back until Push; when
  // the queue is full, waits for room (running the OutputWait, or within
  // the port's own bound without one), then drops carrier.
  virtual void Send(std::uint8_t ch) = 0;
  // Send for each byte of `bytes`, in order. By default one at a time.
  virtual void SendBlock(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t ch : bytes) Send(ch);
  }
  // Sends everything held back, now, waiting a bounded time for room (then
  // carrier is dropped). Whoever waits pushes first: a byte held back is
  // one the caller has not got.
  virtual void Push() = 0;
  // A piece of output is finished and more may follow at once: sends what
  // is held as far as that goes without waiting, or leaves it to join the
  // next bytes when some went out a moment ago. By default a Push.
  virtual void PushSoon() { Push(); }
  // The next received byte; 0 when none is waiting.
  virtual std::uint8_t Receive() = 0;
  // False when Status and Receive would answer as they did last time unless
  // time alone has changed that: nothing went out or was received since,
  // no push or wait made the port look again. Lets the door leave its key
  // poll out between pieces of output where it could find nothing new (it
  // still polls about once a tick). A port that cannot tell says true.
  virtual bool LookDue() { return true; }
  virtual void SetDtr(bool raise) = 0;
  // Discards output not yet sent, what Send holds back included.
  virtual void PurgeOutput() = 0;
  virtual void SetBreak(bool on) = 0;
  // Installs what the door does while output waits for room; without one
  // a link that takes nothing for the port's bound is lost.
  virtual void SetOutputWait(OutputWait wait) = 0;
  // Descriptors whose readiness means input (or a hang-up) may be waiting.
  // Asked for right before each wait: the Status after it looks afresh.
  virtual void AddWakeDescriptors(std::vector<int>& fds) = 0;
  // The descriptors of a connection handed over to the door, which a
  // program run while the port is closed inherits under their own numbers
  // to take the caller over. None for a connection on standard input and
  // output (a program's own streams are the sysop's), one the door
  // accepted itself, or a device a program opens by its path.
  virtual void AddHandedOverDescriptors(std::vector<int>& fds) const = 0;
};

}  // namespace tiva
