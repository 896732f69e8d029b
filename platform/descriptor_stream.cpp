#include "platform/descriptor_stream.h"

#include <algorithm>

#include "platform/serial_port.h"
#include "platform/signals.h"

namespace tiva {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A queue at its bound is looked at again after this long at first, then
// after twice as long each time up to the longest: nothing says when the
// peer takes bytes, and a fast one takes them within microseconds.
constexpr int kFirstRoomPauseUs = 50;
constexpr int kLongestRoomPauseUs = 10'000;
// Bytes written this recently are joined by the next ones before a
// PushSoon writes again.
constexpr auto kJoinWritesWithin = std::chrono::milliseconds(1);

}  // namespace

void DescriptorStream::Attach(int read_fd, bool read_is_socket, int write_fd, bool write_is_socket) {
  read_fd_ = read_fd;
  write_fd_ = write_fd;
  read_is_socket_ = read_is_socket;
  write_is_socket_ = write_is_socket;
  write_kind_ = write_fd >= 0 ? OutputQueueKindOf(write_fd) : OutputQueueKind::kUnknown;
  queue_bound_ = OutputQueueBound{};
  lost_ = false;
  input_ended_ = false;
  // A connection re-attached to may still have bytes under way.
  queue_empty_ = false;
  out_.Clear();
  held_.reset();
  pacer_.Expire();
}

void DescriptorStream::Detach() {
  Push();
  out_.Clear();
  held_.reset();
  read_fd_ = -1;
  write_fd_ = -1;
}

void DescriptorStream::MarkLost() {
  lost_ = true;
  out_.Clear();
}

void DescriptorStream::ReadAhead() {
  // A link lost while input was still unread may hand that input over.
  if (read_fd_ < 0 || input_ended_ || held_) return;
  std::uint8_t byte = 0;
  switch (ReadByteNow(read_fd_, read_is_socket_, byte)) {
    case LinkRead::kByte:
      held_ = byte;
      break;
    case LinkRead::kEnded:
      // A hang-up reads as end of stream (a pseudo-terminal's other side
      // closing as an I/O error): the caller is gone.
      input_ended_ = true;
      MarkLost();
      break;
    case LinkRead::kNothing:
      break;
  }
}

std::uint8_t DescriptorStream::Receive() {
  ReadAhead();
  if (!held_) return 0;
  const std::uint8_t byte = *held_;
  held_.reset();
  // Input comes in bursts: the next status reads the next byte ahead at once.
  pacer_.Expire();
  return byte;
}

void DescriptorStream::Send(std::uint8_t ch) { SendBlock(std::span<const std::uint8_t>(&ch, 1)); }

std::size_t DescriptorStream::HoldLimit() const {
  // On a slow line little is held here either: what is held when output
  // stops still reaches the caller, who has seen the rest on the local
  // screen already.
  return std::min(queue_bound_.bound(), TransmitBuffer::kCapacity);
}

void DescriptorStream::SendBlock(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (write_fd_ < 0 || lost_) return;
    if (out_.size() >= HoldLimit()) WriteOut(WriteGoal::kSome);
    if (lost_) return;
    const std::size_t piece = std::min(bytes.size(), HoldLimit() > out_.size() ? HoldLimit() - out_.size() : 1);
    const std::size_t taken = out_.Append(bytes.first(piece));
    pacer_.Sent(taken);
    bytes = bytes.subspan(taken);
  }
}

void DescriptorStream::Push() {
  if (write_fd_ < 0 || lost_) return;
  // Whoever pushes is about to ask whether the output has gone: the answer
  // kept from before the push would say it has not.
  if (!out_.empty() || !queue_empty_) pacer_.Expire();
  if (!out_.empty()) WriteOut(WriteGoal::kAll);
}

void DescriptorStream::PushSoon() {
  if (write_fd_ < 0 || lost_ || out_.empty()) return;
  // A write per piece of output would cost more than the output itself.
  if (out_.size() < TransmitBuffer::kCapacity / 2 && SteadyClock::now() - last_write_ < kJoinWritesWithin) return;
  WriteOut(WriteGoal::kNoWait);
}

std::size_t DescriptorStream::QueueRoom() {
  const int queued = QueuedOutput(write_fd_, write_kind_);
  // A queue that cannot be asked about is bounded by the system alone.
  if (queued < 0) return out_.size();
  const auto in_queue = static_cast<std::size_t>(queued);
  const std::size_t bound = queue_bound_.bound();
  return in_queue >= bound ? 0 : bound - in_queue;
}

void DescriptorStream::WriteOut(WriteGoal goal) {
  // The time bound is for a link that takes nothing: a slow line that
  // keeps taking bytes is still there.
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(send_bound_ms_);
  int pause_us = kFirstRoomPauseUs;
  bool wrote_any = false;
  std::optional<SteadyClock::time_point> waiting_since;
  while (!out_.empty()) {
    const std::size_t room = QueueRoom();
    // More is written once a good part of the bound is free, not for every
    // byte the peer takes.
    if (room > 0 && room >= std::min(out_.size(), queue_bound_.room_to_wait_for())) {
      if (waiting_since) queue_bound_.Waited(SteadyClock::now() - *waiting_since);
      waiting_since.reset();
      const std::size_t offered = std::min(room, out_.size());
      std::size_t written = 0;
      // Within the room the descriptor itself may be full; WriteBounded
      // waits for it as long as the goal allows.
      const WriteGoal step = goal == WriteGoal::kNoWait ? WriteGoal::kNoWait : WriteGoal::kAll;
      const LinkWrite result = out_.WriteOut(write_fd_, write_is_socket_, step, send_bound_ms_, written, room);
      if (written > 0) {
        queue_empty_ = false;
        wrote_any = true;
        last_write_ = SteadyClock::now();
        deadline = last_write_ + std::chrono::milliseconds(send_bound_ms_);
        pause_us = kFirstRoomPauseUs;
      }
      // Nobody takes the bytes any more: the caller is as good as gone.
      if (result != LinkWrite::kSent) {
        MarkLost();
        return;
      }
      if (goal == WriteGoal::kNoWait && written < offered) return;
      continue;
    }
    if (goal == WriteGoal::kNoWait || (goal == WriteGoal::kSome && wrote_any)) return;
    // The call is being ended from outside, or nothing went for too long.
    if (HangupSignalled() || SteadyClock::now() >= deadline) {
      MarkLost();
      return;
    }
    if (!waiting_since) waiting_since = SteadyClock::now();
    PauseMicroseconds(pause_us);
    pause_us = std::min(pause_us * 2, kLongestRoomPauseUs);
  }
}

std::uint16_t DescriptorStream::StatusWord(bool carrier) const {
  std::uint16_t status = 0;
  if (!lost_ && carrier) status |= kStatusCarrier;
  if (held_) status |= kStatusReceiveReady;
  if (lost_ || (out_.empty() && queue_empty_)) status |= kStatusTransmitEmpty;
  return status;
}

void DescriptorStream::AddWakeDescriptor(std::vector<int>& fds) {
  // A wait follows: whatever wakes it is seen by the next status.
  pacer_.Expire();
  // A lost link's descriptor stays "ready" for ever; a held byte is seen
  // by the next status check without waking.
  if (read_fd_ >= 0 && !lost_ && !held_) fds.push_back(read_fd_);
}

}  // namespace tiva
