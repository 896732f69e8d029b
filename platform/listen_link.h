// listen_link.h — a byte link over one connection the door accepts itself,
// for trying the door without a BBS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/attached_link.h"
#include "platform/link_io.h"
#include "platform/serial_port.h"
#include "platform/socket_link.h"

struct addrinfo;

namespace tiva {

// What may end the wait for a caller besides a caller, and who is told
// where the door waits. Every part may be left empty.
struct CallerWait {
  // Descriptors watched besides the listening sockets (the sysop's
  // keyboards), asked for before every sleep.
  std::function<void(std::vector<int>& fds)> add_descriptors;
  // Asked after every wake that brought no caller (a signal, one of those
  // descriptors, or the short look again after it); true gives the wait
  // up. Empty: only a hang-up or termination signal does.
  std::function<bool()> stop;
  // Told once, as the wait begins, where the door listens
  // ("127.0.0.1:2323", "[::1]:2323").
  std::function<void(const std::string& where)> announce;
};

// The first Init listens on every address `host` stands for (a numeric
// IPv4 or IPv6 address, or a name such as "localhost") at `port`, waits
// for one connection, and stops listening. Later Inits re-attach to that
// connection; Deinit keeps it open. Being the door's own, it is shut down
// when the link is destroyed.
class ListenLink : public AttachedLink {
 public:
  ListenLink(std::string host, std::uint16_t port, int send_bound_ms = kSendBoundMs, CallerWait wait = {});
  ~ListenLink() override;
  ListenLink(const ListenLink&) = delete;
  ListenLink& operator=(const ListenLink&) = delete;

  // Binds and listens now (Init does it otherwise); false when the name
  // gives no address or an address cannot be used (FailureReason says
  // why). Idempotent.
  bool Listen();
  // The port listened on (useful when 0 asked for any free port); 0 when
  // not listening.
  std::uint16_t LocalPort() const;
  // The addresses listened on, with the port ("127.0.0.1:2323"; an IPv6
  // address in brackets), joined by " and ".
  std::string Where() const;

  std::uint16_t Init() override;
  std::string FailureReason() const override { return failure_; }
  void Deinit() override;

 private:
  bool BindAll(const addrinfo* found);
  bool AcceptOne();
  bool TakeConnection(int listen_fd);
  void StopListening();

  std::string host_;
  std::uint16_t port_;
  int send_bound_ms_;
  CallerWait wait_;
  std::vector<int> listen_fds_;
  int connection_fd_ = -1;
  std::string failure_;
};

}  // namespace tiva
