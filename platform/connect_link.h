// connect_link.h — a byte link the door opens itself to a port the BBS
// opened for it ("tcp:HOST:PORT"): BBSes that bridge the caller through a
// local port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/attached_link.h"
#include "platform/link_io.h"
#include "platform/serial_port.h"
#include "platform/socket_link.h"

namespace tiva {

// The first Init connects to `host` (a name or a numeric address) at
// `port`, trying each address it stands for; later Inits re-attach to that
// connection, and Deinit keeps it open. Raw bytes both ways: the bridge
// speaks to the caller. The connection is closed when the link is
// destroyed.
class ConnectLink : public AttachedLink {
 public:
  ConnectLink(std::string host, std::uint16_t port, int send_bound_ms = kSendBoundMs);
  ~ConnectLink() override;
  ConnectLink(const ConnectLink&) = delete;
  ConnectLink& operator=(const ConnectLink&) = delete;

  std::uint16_t Init() override;
  std::string FailureReason() const override { return failure_; }
  void Deinit() override {
    if (link_) link_->Deinit();
  }

 private:
  bool Connect();

  std::string host_;
  std::uint16_t port_;
  int send_bound_ms_;
  int fd_ = -1;
  std::string failure_;
};

}  // namespace tiva
