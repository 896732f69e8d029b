#include "platform/listen_link.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/signals.h"

namespace tiva {

namespace {

// A wake that brought neither a caller nor an ending may be a key on its
// way (a lone ESC counts as a key only after a short silence), so the wait
// looks again this soon before it sleeps without a limit.
constexpr int kLookAgainMs = 100;

// An address of a kind this host cannot use (IPv6 on a host without it):
// the name's other addresses still serve.
bool AddressUnusable(int error) { return error == EAFNOSUPPORT || error == EADDRNOTAVAIL || error == EPROTONOSUPPORT; }

void SetPort(sockaddr_storage& address, std::uint16_t port) {
  if (address.ss_family == AF_INET) reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(port);
  if (address.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(port);
}

std::uint16_t PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  return 0;
}

bool LocalAddress(int fd, sockaddr_storage& address) {
  socklen_t length = sizeof address;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

// "127.0.0.1:2323", or "[::1]:2323" for IPv6.
std::string AddressText(const sockaddr_storage& address) {
  char host[NI_MAXHOST] = "";
  const socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) !=
      0) {
    return "?";
  }
  // Appended piece by piece: a prefix added in front of a temporary
  // string trips a false overlap warning of g++ 12 at -O3.
  std::string text;
  if (address.ss_family == AF_INET6) text += '[';
  text += host;
  if (address.ss_family == AF_INET6) text += ']';
  text += ':';
  text += std::to_string(PortOf(address));
  return text;
}

// A listening socket on `address`, or -1 with the reason in `error`.
int OpenListener(const sockaddr_storage& address, socklen_t length, int& error) {
  const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  if (fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
      bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 1) == 0) {
    return fd;
  }
  error = errno;
  if (fd >= 0) close(fd);
  return -1;
}

std::string LookUpFailure(int result) { return result == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(result); }

}  // namespace

ListenLink::ListenLink(std::string host, std::uint16_t port, int send_bound_ms, CallerWait wait)
    : host_(std::move(host)), port_(port), send_bound_ms_(send_bound_ms), wait_(std::move(wait)) {}

ListenLink::~ListenLink() {
  link_.reset();
  if (connection_fd_ >= 0) {
    // The caller came to the door, not to a BBS: nobody else takes the
    // connection over, so it ends here.
    shutdown(connection_fd_, SHUT_RDWR);
    close(connection_fd_);
  }
  StopListening();
}

bool ListenLink::Listen() {
  if (!listen_fds_.empty()) return true;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The host as written, a name or a number; never "any address".
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int looked = getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found); looked != 0) {
    failure_ = LookUpFailure(looked);
    return false;
  }
  const bool bound = BindAll(found);
  freeaddrinfo(found);
  return bound;
}

bool ListenLink::BindAll(const addrinfo* found) {
  // Every address gets the same port: the one asked for, or the one the
  // first address was given when any would do.
  std::uint16_t port = port_;
  std::vector<std::string> taken;
  int unusable = 0;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    sockaddr_storage address{};
    std::memcpy(&address, entry->ai_addr, std::min<std::size_t>(entry->ai_addrlen, sizeof address));
    SetPort(address, port);
    const std::string text = AddressText(address);
    if (std::find(taken.begin(), taken.end(), text) != taken.end()) continue;
    taken.push_back(text);
    int error = 0;
    const int fd = OpenListener(address, entry->ai_addrlen, error);
    if (fd < 0 && AddressUnusable(error)) {
      unusable = error;
      continue;
    }
    if (fd < 0) {
      failure_ = std::strerror(error);
      StopListening();
      return false;
    }
    listen_fds_.push_back(fd);
    if (sockaddr_storage bound{}; port == 0 && LocalAddress(fd, bound)) port = PortOf(bound);
  }
  if (listen_fds_.empty()) failure_ = unusable != 0 ? std::strerror(unusable) : "the name gives no address";
  return !listen_fds_.empty();
}

std::uint16_t ListenLink::LocalPort() const {
  sockaddr_storage address{};
  if (listen_fds_.empty() || !LocalAddress(listen_fds_.front(), address)) return 0;
  return PortOf(address);
}

std::string ListenLink::Where() const {
  std::string where;
  for (const int fd : listen_fds_) {
    sockaddr_storage address{};
    if (!LocalAddress(fd, address)) continue;
    if (!where.empty()) where += " and ";
    where += AddressText(address);
  }
  return where;
}

bool ListenLink::TakeConnection(int listen_fd) {
  const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    connection_fd_ = fd;
    return true;
  }
  // The client may have given up between the wake and the accept.
  if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
    failure_ = std::strerror(errno);
  }
  return false;
}

bool ListenLink::AcceptOne() {
  if (wait_.announce) wait_.announce(Where());
  // No time limit: a person trying the door connects when they like. A
  // signal or a key ends the sleep so that they can give up instead.
  int timeout_ms = -1;
  for (;;) {
    std::vector<int> others;
    if (wait_.add_descriptors) wait_.add_descriptors(others);
    std::vector<pollfd> watched;
    for (const int fd : listen_fds_) watched.push_back(pollfd{fd, POLLIN, 0});
    for (const int fd : others) watched.push_back(pollfd{fd, POLLIN, 0});
    const int ready = PollUnlessHangup(watched.data(), watched.size(), timeout_ms);
    if (ready < 0 && errno != EINTR) {
      failure_ = std::strerror(errno);
      return false;
    }
    for (std::size_t i = 0; ready > 0 && i < listen_fds_.size(); ++i) {
      if (watched[i].revents == 0) continue;
      if (TakeConnection(listen_fds_[i])) return true;
      if (!failure_.empty()) return false;
    }
    if (wait_.stop ? wait_.stop() : HangupSignalled()) {
      failure_ = "the wait for a caller was given up";
      return false;
    }
    timeout_ms = ready == 0 ? -1 : kLookAgainMs;
  }
}

void ListenLink::StopListening() {
  for (const int fd : listen_fds_) close(fd);
  listen_fds_.clear();
}

std::uint16_t ListenLink::Init() {
  if (!link_) {
    failure_.clear();
    if (!Listen() || !AcceptOne()) return 0;
    // One caller per run: nobody else may connect while the door serves.
    StopListening();
    link_ = std::make_unique<SocketLink>(connection_fd_, connection_fd_, send_bound_ms_);
    link_->SetOutputWait(output_wait_);
  }
  const std::uint16_t result = link_->Init();
  failure_ = result == kDriverReady ? std::string() : link_->FailureReason();
  return result;
}

void ListenLink::Deinit() {
  if (link_) link_->Deinit();
}

}  // namespace tiva
