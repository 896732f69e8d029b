// descriptor_stream.h — what every byte link on a descriptor shares: one
// received byte read ahead, a transmit buffer written out within a time
// bound and with no more than a few KB waiting in the system's queue, the
// paced status checks, and whether the peer is gone for good.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/link_io.h"
#include "platform/output_queue_bound.h"
#include "platform/serial_port.h"
#include "platform/status_pacer.h"
#include "platform/transmit_buffer.h"

namespace tiva {

class DescriptorStream {
 public:
  // Writing out that makes no progress for `send_bound_ms` loses the link.
  explicit DescriptorStream(int send_bound_ms) : send_bound_ms_(send_bound_ms) {}

  // Starts using the descriptors (the same one for both ways is fine).
  void Attach(int read_fd, bool read_is_socket, int write_fd, bool write_is_socket);
  // Stops using them, after sending what is held; nothing is closed here.
  void Detach();
  bool attached() const { return read_fd_ >= 0; }
  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }
  bool read_is_socket() const { return read_is_socket_; }
  bool write_is_socket() const { return write_is_socket_; }

  // See SerialPort::SetOutputWait. With one, the stream's own send bound
  // no longer applies: the wait decides when the link is given up.
  void SetOutputWait(OutputWait wait) { output_wait_ = std::move(wait); }

  bool lost() const { return lost_; }
  // The peer is gone: nothing held is sent any more.
  void MarkLost();

  // Takes one received byte from the descriptor into the look-ahead, if
  // there is room (also once the link is lost, until the input ends); an
  // end of stream loses the link.
  void ReadAhead();
  // The byte read ahead (reading one first); 0 when none has come.
  std::uint8_t Receive();
  bool holds_byte() const { return held_.has_value(); }

  // Holds `ch`; a full buffer is first written out as far as the queue
  // below takes it, waiting for room when it takes nothing.
  void Send(std::uint8_t ch);
  // Send for each byte, copied in pieces as large as there is room.
  void SendBlock(std::span<const std::uint8_t> bytes);
  // Writes out everything held now (within the bounds); the next status
  // looks afresh at what is still under way.
  void Push();
  // Writes out what is held as far as that goes without waiting, unless
  // bytes were written a moment ago and the buffer is far from full: those
  // go with the next ones (every wait pushes first).
  void PushSoon();
  // Discards what is held.
  void Purge() {
    out_.Clear();
    declined_size_ = 0;
  }

  // True when the caller's status should be looked at again (after which
  // call Checked); `Expire` makes the next one true.
  bool StatusDue() { return pacer_.Due(); }
  void Checked() { pacer_.Checked(); }
  // See SerialPort::LookDue: a byte held, or a status the pacer would look
  // at again whatever the time.
  bool LookDue() const { return attached() && (held_.has_value() || pacer_.Stale()); }
  void Expire() { pacer_.Expire(); }

  // The part of the queue below us (kernel or driver) as last seen.
  bool queue_empty() const { return queue_empty_; }
  void set_queue_empty(bool empty) { queue_empty_ = empty; }
  bool nothing_held() const { return out_.empty(); }

  // The status word, with `carrier` as the backend sees it.
  std::uint16_t StatusWord(bool carrier) const;
  // The read descriptor while it may bring input (not lost, nothing held).
  void AddWakeDescriptor(std::vector<int>& fds);

 private:
  void WriteOut(WriteGoal goal);
  // Runs the output wait (the link has taken nothing since `last_taken`);
  // false when the writing out must stop: given up, lost or detached.
  bool RunOutputWait(std::chrono::steady_clock::time_point last_taken);
  // How many more bytes the queue below may be given now.
  std::size_t QueueRoom();
  // How much may be held here before it is written out.
  std::size_t HoldLimit() const;

  int send_bound_ms_;
  OutputWait output_wait_;
  bool in_output_wait_ = false;
  int read_fd_ = -1;
  int write_fd_ = -1;
  bool read_is_socket_ = false;
  bool write_is_socket_ = false;
  bool lost_ = false;
  bool input_ended_ = false;  // nothing more can be read
  // As of the last look; taken as not empty since bytes were last written.
  bool queue_empty_ = true;
  TransmitBuffer out_;
  OutputQueueKind write_kind_ = OutputQueueKind::kUnknown;
  OutputQueueBound queue_bound_;
  std::chrono::steady_clock::time_point last_write_{};
  // The last write filled the queue's bound: the next look at the queue
  // tells whether the peer takes everything at once.
  bool last_write_filled_bound_ = false;
  // What was held when PushSoon last left it to join the next bytes; 0
  // once anything has been written since.
  std::size_t declined_size_ = 0;
  StatusPacer pacer_;
  // At most one byte read ahead: the rest stays in the kernel, where the
  // descriptor's readiness keeps showing it to the program's waits.
  std::optional<std::uint8_t> held_;
};

}  // namespace tiva
