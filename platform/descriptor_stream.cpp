#include "platform/descriptor_stream.h"

#include "platform/serial_port.h"

namespace tiva {

void DescriptorStream::Attach(int read_fd, bool read_is_socket, int write_fd, bool write_is_socket) {
  read_fd_ = read_fd;
  write_fd_ = write_fd;
  read_is_socket_ = read_is_socket;
  write_is_socket_ = write_is_socket;
  lost_ = false;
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
  if (read_fd_ < 0 || lost_ || held_) return;
  std::uint8_t byte = 0;
  switch (ReadByteNow(read_fd_, read_is_socket_, byte)) {
    case LinkRead::kByte:
      held_ = byte;
      break;
    case LinkRead::kEnded:
      // A hang-up reads as end of stream (a pseudo-terminal's other side
      // closing as an I/O error): the caller is gone.
      lost_ = true;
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

void DescriptorStream::Send(std::uint8_t ch) {
  if (write_fd_ < 0 || lost_) return;
  if (out_.full()) WriteOut(WriteGoal::kSome);
  if (!lost_) (void)out_.Append(ch);
}

void DescriptorStream::Push() {
  if (write_fd_ < 0 || lost_) return;
  // Whoever pushes is about to ask whether the output has gone: the answer
  // kept from before the push would say it has not.
  if (!out_.empty() || !queue_empty_) pacer_.Expire();
  if (!out_.empty()) WriteOut(WriteGoal::kAll);
}

void DescriptorStream::WriteOut(WriteGoal goal) {
  bool wrote = false;
  const LinkWrite result = out_.WriteOut(write_fd_, write_is_socket_, goal, send_bound_ms_, wrote);
  if (wrote) queue_empty_ = false;
  if (result == LinkWrite::kSent) return;
  // Nobody takes the bytes any more: the caller is as good as gone.
  MarkLost();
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
