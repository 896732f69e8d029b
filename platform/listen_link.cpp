#include "platform/listen_link.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/signals.h"

namespace tiva {

ListenLink::ListenLink(std::string host, std::uint16_t port, int send_bound_ms, std::function<bool()> stop)
    : host_(std::move(host)),
      port_(port),
      send_bound_ms_(send_bound_ms),
      stop_(stop ? std::move(stop) : std::function<bool()>(HangupSignalled)) {}

ListenLink::~ListenLink() {
  link_.reset();
  if (connection_fd_ >= 0) {
    // The caller came to the door, not to a BBS: nobody else takes the
    // connection over, so it ends here.
    shutdown(connection_fd_, SHUT_RDWR);
    close(connection_fd_);
  }
  if (listen_fd_ >= 0) close(listen_fd_);
}

bool ListenLink::Listen() {
  if (listen_fd_ >= 0) return true;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Only the address as written: no name look-up, no "any address".
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int looked = getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found); looked != 0) {
    failure_ = looked == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(looked);
    return false;
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  const bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                  bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1) == 0;
  const int error = errno;
  freeaddrinfo(found);
  if (!ok) {
    failure_ = std::strerror(error);
    if (fd >= 0) close(fd);
    return false;
  }
  listen_fd_ = fd;
  return true;
}

std::uint16_t ListenLink::LocalPort() const {
  if (listen_fd_ < 0) return 0;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return 0;
}

bool ListenLink::AcceptOne() {
  for (;;) {
    pollfd p{listen_fd_, POLLIN, 0};
    // No time limit: a person trying the door connects when they like. A
    // signal ends the wait so a termination request is not ignored.
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR && !stop_()) continue;
      failure_ = errno == EINTR ? "the wait for a caller was given up" : std::strerror(errno);
      return false;
    }
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      connection_fd_ = fd;
      return true;
    }
    // The client may have given up between the wake and the accept.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
      failure_ = std::strerror(errno);
      return false;
    }
  }
}

std::uint16_t ListenLink::Init() {
  if (!link_) {
    failure_.clear();
    if (!Listen() || !AcceptOne()) return 0;
    // One caller per run: nobody else may connect while the door serves.
    close(listen_fd_);
    listen_fd_ = -1;
    link_ = std::make_unique<SocketLink>(connection_fd_, connection_fd_, send_bound_ms_);
  }
  const std::uint16_t result = link_->Init();
  failure_ = result == kDriverReady ? std::string() : link_->FailureReason();
  return result;
}

void ListenLink::Deinit() {
  if (link_) link_->Deinit();
}

}  // namespace tiva
