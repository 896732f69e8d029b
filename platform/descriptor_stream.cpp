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
// How often a wait for room hands control to the door's output wait: a
// timer tick.
constexpr int kOutputWaitEveryMs = 55;

}  // namespace

void DescriptorStream::Attach(int read_fd, bool read_is_socket, int write_fd, bool write_is_socket) {
  read_fd_ = read_fd;
  write_fd_ = write_fd;
  read_is_socket_ = read_is_socket;
  write_is_socket_ = write_is_socket;
  write_kind_ = write_fd >= 0 ? OutputQueueKindOf(write_fd) : OutputQueueKind::kUnknown;
  queue_bound_ = OutputQueueBound{};
  last_write_filled_bound_ = false;
  lost_ = false;
  input_ended_ = false;
  // A connection re-attached to may still have bytes under way.
  queue_empty_ = false;
  Purge();
  held_.reset();
  pacer_.Expire();
}

void DescriptorStream::Detach() {
  Push();
  Purge();
  held_.reset();
  read_fd_ = -1;
  write_fd_ = -1;
}

void DescriptorStream::MarkLost() {
  lost_ = true;
  Purge();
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
    // Only output written during the output wait finds no room at all
    // (nothing waits then): what does not fit is dropped.
    if (taken == 0) return;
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
  // Nothing new since the last PushSoon left the bytes to join the next
  // ones (a statement's end right after a full buffer): the answer stands,
  // and asking the clock again would cost more than the question.
  if (out_.size() == declined_size_) return;
  // A write per piece of output would cost more than the output itself.
  if (out_.size() < TransmitBuffer::kCapacity / 2 && SteadyClock::now() - last_write_ < kJoinWritesWithin) {
    declined_size_ = out_.size();
    return;
  }
  WriteOut(WriteGoal::kNoWait);
}

std::size_t DescriptorStream::QueueRoom() {
  const int queued = QueuedOutput(write_fd_, write_kind_);
  // A queue that cannot be asked about is bounded by the system alone.
  if (queued < 0) return out_.size();
  if (last_write_filled_bound_) {
    queue_bound_.LookedAfterFullPiece(queued == 0, SteadyClock::now() - last_write_);
    last_write_filled_bound_ = false;
  }
  const auto in_queue = static_cast<std::size_t>(queued);
  const std::size_t bound = queue_bound_.bound();
  return in_queue >= bound ? 0 : bound - in_queue;
}

void DescriptorStream::WriteOut(WriteGoal goal) {
  // Output written while the door's output wait runs (a sysop's key, a
  // warning) takes what room there is and never waits itself.
  if (in_output_wait_) goal = WriteGoal::kNoWait;
  // With an output wait the door decides when a link that takes nothing is
  // given up; the writing out hands it control about once a tick.
  const bool door_waits = output_wait_ && goal != WriteGoal::kNoWait;
  const int bound_ms = door_waits ? kOutputWaitEveryMs : send_bound_ms_;
  // The time bound is for a link that takes nothing: a slow line that
  // keeps taking bytes is still there.
  auto last_taken = SteadyClock::now();
  auto next_wait = last_taken + std::chrono::milliseconds(kOutputWaitEveryMs);
  int pause_us = kFirstRoomPauseUs;
  bool wrote_any = false;
  // Since when the queue has had no room; the epoch while it has some.
  SteadyClock::time_point waiting_since{};
  while (!out_.empty()) {
    const std::size_t room = QueueRoom();
    // More is written once a good part of the bound is free, not for every
    // byte the peer takes.
    if (room > 0 && room >= std::min(out_.size(), queue_bound_.room_to_wait_for())) {
      if (waiting_since != SteadyClock::time_point{}) queue_bound_.Waited(SteadyClock::now() - waiting_since);
      waiting_since = {};
      const std::size_t offered = std::min(room, out_.size());
      std::size_t written = 0;
      // Within the room the descriptor itself may be full; WriteBounded
      // waits for it as long as the goal allows.
      const WriteGoal step = goal == WriteGoal::kNoWait ? WriteGoal::kNoWait : WriteGoal::kAll;
      const LinkWrite result = out_.WriteOut(write_fd_, write_is_socket_, step, bound_ms, written, room);
      if (written > 0) {
        // Bytes held here have not reached the caller, whose key could not
        // yet answer them: only what goes out makes a new look due.
        pacer_.Sent(written);
        queue_empty_ = false;
        wrote_any = true;
        declined_size_ = 0;
        last_write_ = SteadyClock::now();
        last_write_filled_bound_ = written >= queue_bound_.bound();
        last_taken = last_write_;
        pause_us = kFirstRoomPauseUs;
      }
      if (result == LinkWrite::kTimedOut && door_waits && !HangupSignalled()) {
        if (!RunOutputWait(last_taken)) return;
        next_wait = SteadyClock::now() + std::chrono::milliseconds(kOutputWaitEveryMs);
        continue;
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
    const auto now = SteadyClock::now();
    // The call is being ended from outside, or nothing went for too long.
    if (HangupSignalled() || (!door_waits && now - last_taken >= std::chrono::milliseconds(send_bound_ms_))) {
      MarkLost();
      return;
    }
    if (door_waits && now >= next_wait) {
      if (!RunOutputWait(last_taken)) return;
      next_wait = SteadyClock::now() + std::chrono::milliseconds(kOutputWaitEveryMs);
      continue;
    }
    if (waiting_since == SteadyClock::time_point{}) waiting_since = now;
    PauseMicroseconds(pause_us);
    pause_us = std::min(pause_us * 2, kLongestRoomPauseUs);
  }
}

bool DescriptorStream::RunOutputWait(SteadyClock::time_point last_taken) {
  const auto stalled = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - last_taken);
  // Cleared however the wait ends: it may end the program by throwing.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  };
  bool go_on = false;
  {
    const Running running(in_output_wait_);
    // A copy: the wait may install another one.
    const OutputWait wait = output_wait_;
    go_on = wait(static_cast<int>(stalled.count()));
  }
  if (!go_on) MarkLost();
  return go_on && !lost_ && write_fd_ >= 0;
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
