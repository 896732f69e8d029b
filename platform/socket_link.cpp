#include "platform/socket_link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tiva {

namespace {

int Duplicate(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0); }

}  // namespace

SocketLink::SocketLink(int read_fd, int write_fd, int send_bound_ms)
    : source_read_fd_(read_fd), source_write_fd_(write_fd), send_bound_ms_(send_bound_ms) {}

SocketLink::~SocketLink() { Close(); }

std::uint16_t SocketLink::Init() {
  if (read_fd_ >= 0) return kDriverReady;
  read_fd_ = Duplicate(source_read_fd_);
  write_fd_ = source_write_fd_ == source_read_fd_ ? read_fd_ : Duplicate(source_write_fd_);
  if (read_fd_ < 0 || write_fd_ < 0) {
    Close();
    return 0;
  }
  read_is_socket_ = IsSocket(read_fd_);
  write_is_socket_ = IsSocket(write_fd_);
  lost_ = false;
  // A connection re-attached to may still have bytes under way.
  kernel_queue_empty_ = false;
  out_.Clear();
  pacer_.Expire();
  return kDriverReady;
}

void SocketLink::Deinit() { Close(); }

void SocketLink::Close() {
  Push();
  out_.Clear();
  // Only our duplicates are closed: the connection itself stays with the
  // descriptor it was handed over on.
  if (write_fd_ >= 0 && write_fd_ != read_fd_) close(write_fd_);
  if (read_fd_ >= 0) close(read_fd_);
  read_fd_ = -1;
  write_fd_ = -1;
  held_.reset();
}

void SocketLink::ReadAhead() {
  if (read_fd_ < 0 || lost_ || held_) return;
  std::uint8_t byte = 0;
  switch (ReadByteNow(read_fd_, read_is_socket_, byte)) {
    case LinkRead::kByte:
      held_ = byte;
      break;
    case LinkRead::kEnded:
      lost_ = true;
      break;
    case LinkRead::kNothing:
      break;
  }
}

void SocketLink::Recheck() {
  ReadAhead();
  // A reader that went away on a separate output (a pipe on standard
  // output) is a lost caller too.
  if (!lost_ && write_fd_ != read_fd_ && PeerHungUp(write_fd_)) lost_ = true;
  // The kernel's queue matters only once nothing is held here.
  if (out_.empty() && !kernel_queue_empty_) {
    kernel_queue_empty_ = !write_is_socket_ || UnsentSocketBytes(write_fd_) == 0;
  }
}

std::uint16_t SocketLink::Status() {
  if (read_fd_ < 0) return 0;
  if (pacer_.Due()) {
    Recheck();
    pacer_.Checked();
  }
  std::uint16_t status = 0;
  if (!lost_) status |= kStatusCarrier;
  if (held_) status |= kStatusReceiveReady;
  if (lost_ || (out_.empty() && kernel_queue_empty_)) status |= kStatusTransmitEmpty;
  return status;
}

void SocketLink::Send(std::uint8_t ch) {
  if (write_fd_ < 0 || lost_) return;
  if (out_.full()) WriteOut(WriteGoal::kSome);
  if (!lost_) (void)out_.Append(ch);
}

void SocketLink::Push() {
  if (write_fd_ >= 0 && !lost_ && !out_.empty()) WriteOut(WriteGoal::kAll);
}

void SocketLink::WriteOut(WriteGoal goal) {
  bool wrote = false;
  const LinkWrite result = out_.WriteOut(write_fd_, write_is_socket_, goal, send_bound_ms_, wrote);
  if (wrote) kernel_queue_empty_ = false;
  if (result == LinkWrite::kSent) return;
  // Nobody takes the bytes any more: the caller is as good as gone.
  lost_ = true;
  out_.Clear();
}

std::uint8_t SocketLink::Receive() {
  ReadAhead();
  if (!held_) return 0;
  const std::uint8_t byte = *held_;
  held_.reset();
  // Input comes in bursts: the next status reads the next byte ahead at once.
  pacer_.Expire();
  return byte;
}

void SocketLink::SetDtr(bool raise) {
  if (raise || read_fd_ < 0) return;
  // What the door sent before it hung up still reaches the caller.
  Push();
  // Shutting the connection down (not just closing our duplicate) is what
  // ends the call for the peer and for every other holder of it.
  if (read_is_socket_) shutdown(read_fd_, SHUT_RDWR);
  if (write_is_socket_ && write_fd_ != read_fd_) shutdown(write_fd_, SHUT_RDWR);
  lost_ = true;
  out_.Clear();
}

void SocketLink::AddWakeDescriptors(std::vector<int>& fds) {
  // A wait follows: whatever wakes it is seen by the next status.
  pacer_.Expire();
  // A lost link's descriptor stays "ready" for ever; a held byte is seen
  // by the next status check without waking.
  if (read_fd_ >= 0 && !lost_ && !held_) fds.push_back(read_fd_);
}

}  // namespace tiva
