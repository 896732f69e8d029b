#include "platform/socket_link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/descriptor_kind.h"

namespace tiva {

namespace {

int Duplicate(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0); }

}  // namespace

SocketLink::SocketLink(int read_fd, int write_fd, int send_bound_ms)
    : source_read_fd_(read_fd), source_write_fd_(write_fd), stream_(send_bound_ms) {}

SocketLink::~SocketLink() { Close(); }

std::uint16_t SocketLink::Init() {
  if (stream_.attached()) return kDriverReady;
  // One descriptor handed over for the caller (fd:N) that is a file or a
  // device would only ever read as a lost carrier: say what it is.
  if (source_read_fd_ == source_write_fd_) {
    if (std::string what = NotAConnection(source_read_fd_); !what.empty()) {
      failure_ = std::move(what);
      return 0;
    }
  }
  const int read_fd = Duplicate(source_read_fd_);
  const int write_fd = source_write_fd_ == source_read_fd_ ? read_fd : Duplicate(source_write_fd_);
  if (read_fd < 0 || write_fd < 0) {
    failure_ = std::strerror(errno);
    if (write_fd >= 0 && write_fd != read_fd) close(write_fd);
    if (read_fd >= 0) close(read_fd);
    return 0;
  }
  stream_.Attach(read_fd, IsSocket(read_fd), write_fd, IsSocket(write_fd));
  // A caller whose connection dies without a word must not hold the node.
  (void)WatchTcpConnection(read_fd);
  if (write_fd != read_fd) (void)WatchTcpConnection(write_fd);
  terminal_mode_.Enter(read_fd);
  return kDriverReady;
}

void SocketLink::Deinit() { Close(); }

void SocketLink::Close() {
  if (!stream_.attached()) return;
  const int read_fd = stream_.read_fd();
  const int write_fd = stream_.write_fd();
  terminal_mode_.Restore();
  stream_.Detach();
  // Only our duplicates are closed: the connection itself stays with the
  // descriptor it was handed over on.
  if (write_fd >= 0 && write_fd != read_fd) close(write_fd);
  if (read_fd >= 0) close(read_fd);
}

void SocketLink::Recheck() {
  stream_.ReadAhead();
  // With input waiting unread, its end is never read: a caller who typed
  // ahead and hung up is seen gone all the same.
  if (!stream_.lost() && stream_.holds_byte() && PeerHungUp(stream_.read_fd())) stream_.MarkLost();
  // A reader that went away on a separate output (a pipe on standard
  // output) is a lost caller too.
  const int write_fd = stream_.write_fd();
  if (!stream_.lost() && write_fd != stream_.read_fd() && PeerHungUp(write_fd)) stream_.MarkLost();
  // The kernel's queue matters only once nothing is held here.
  if (stream_.nothing_held() && !stream_.queue_empty()) {
    stream_.set_queue_empty(!stream_.write_is_socket() || UnsentSocketBytes(write_fd) == 0);
  }
}

std::uint16_t SocketLink::Status() {
  if (!stream_.attached()) return 0;
  if (stream_.StatusDue()) {
    Recheck();
    stream_.Checked();
  }
  return stream_.StatusWord(true);
}

void SocketLink::Send(std::uint8_t ch) { stream_.Send(ch); }

void SocketLink::Push() { stream_.Push(); }

std::uint8_t SocketLink::Receive() { return stream_.Receive(); }

void SocketLink::SetDtr(bool raise) {
  if (raise || !stream_.attached()) return;
  // What the door sent before it hung up still reaches the caller.
  stream_.Push();
  // Shutting the connection down (not just closing our duplicate) is what
  // ends the call for the peer and for every other holder of it.
  const int read_fd = stream_.read_fd();
  const int write_fd = stream_.write_fd();
  if (stream_.read_is_socket()) shutdown(read_fd, SHUT_RDWR);
  if (stream_.write_is_socket() && write_fd != read_fd) shutdown(write_fd, SHUT_RDWR);
  stream_.MarkLost();
}

void SocketLink::AddWakeDescriptors(std::vector<int>& fds) { stream_.AddWakeDescriptor(fds); }

void SocketLink::AddHandedOverDescriptors(std::vector<int>& fds) const {
  for (const int fd : {source_read_fd_, source_write_fd_}) {
    if (fd > STDERR_FILENO && std::find(fds.begin(), fds.end(), fd) == fds.end()) fds.push_back(fd);
  }
}

}  // namespace tiva
