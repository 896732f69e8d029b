#include "platform/connect_link.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tiva {

ConnectLink::ConnectLink(std::string host, std::uint16_t port, int send_bound_ms)
    : host_(std::move(host)), port_(port), send_bound_ms_(send_bound_ms) {}

ConnectLink::~ConnectLink() {
  // The inner link works on fd_, so it goes before the descriptor is closed.
  link_.reset();
  if (fd_ >= 0) close(fd_);
}

bool ConnectLink::Connect() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string where = host_ + ":" + std::to_string(port_);
  if (const int error = getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found); error != 0) {
    failure_ = "cannot look up " + host_ + ": " + gai_strerror(error);
    return false;
  }
  int last_error = 0;
  for (const addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      fd_ = fd;
      break;
    }
    // Taken before close, which may change errno; the message then reports the last address tried.
    last_error = errno;
    if (fd >= 0) close(fd);
  }
  freeaddrinfo(found);
  if (fd_ < 0) failure_ = "cannot connect to " + where + ": " + std::strerror(last_error);
  return fd_ >= 0;
}

std::uint16_t ConnectLink::Init() {
  if (!link_) {
    failure_.clear();
    if (!Connect()) return 0;
    link_ = std::make_unique<SocketLink>(fd_, fd_, send_bound_ms_);
    link_->SetOutputWait(output_wait_);
  }
  const std::uint16_t result = link_->Init();
  failure_ = result == kDriverReady ? std::string() : link_->FailureReason();
  return result;
}

}  // namespace tiva
