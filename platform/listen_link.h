// listen_link.h — a byte link over one connection the door accepts itself,
// for trying the door without a BBS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/link_io.h"
#include "platform/serial_port.h"
#include "platform/socket_link.h"

namespace tiva {

// The first Init listens on exactly `host` (a numeric IPv4 or IPv6
// address) and `port`, waits for one connection, and stops listening.
// Later Inits re-attach to that connection; Deinit keeps it open. Being
// the door's own, it is shut down when the link is destroyed.
class ListenLink : public SerialPort {
 public:
  // `stop` is asked whenever a signal interrupts the wait for a caller;
  // true gives up (Init fails).
  ListenLink(std::string host, std::uint16_t port, int send_bound_ms = kSendBoundMs,
             std::function<bool()> stop = nullptr);
  ~ListenLink() override;
  ListenLink(const ListenLink&) = delete;
  ListenLink& operator=(const ListenLink&) = delete;

  // Binds and listens now (Init does it otherwise); false when the address
  // cannot be used (FailureReason says why). Idempotent.
  bool Listen();
  // The port listened on (useful when 0 asked for any free port); 0 when
  // not listening.
  std::uint16_t LocalPort() const;

  std::uint16_t Init() override;
  std::string FailureReason() const override { return failure_; }
  void Deinit() override;
  std::uint16_t Status() override { return link_ ? link_->Status() : 0; }
  void Send(std::uint8_t ch) override {
    if (link_) link_->Send(ch);
  }
  void Push() override {
    if (link_) link_->Push();
  }
  std::uint8_t Receive() override { return link_ ? link_->Receive() : 0; }
  void SetDtr(bool raise) override {
    if (link_) link_->SetDtr(raise);
  }
  void PurgeOutput() override {
    if (link_) link_->PurgeOutput();
  }
  void SetBreak(bool) override {}
  void AddWakeDescriptors(std::vector<int>& fds) override {
    if (link_) link_->AddWakeDescriptors(fds);
  }

 private:
  bool AcceptOne();

  std::string host_;
  std::uint16_t port_;
  int send_bound_ms_;
  std::function<bool()> stop_;
  int listen_fd_ = -1;
  int connection_fd_ = -1;
  std::unique_ptr<SocketLink> link_;
  std::string failure_;
};

}  // namespace tiva
