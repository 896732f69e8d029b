// attached_link.h — the part of a link that reaches its caller through a
// connection it makes or accepts itself: once the connection is attached,
// everything goes to it as it is; before, nothing happens.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/serial_port.h"
#include "platform/socket_link.h"

namespace tiva {

class AttachedLink : public SerialPort {
 public:
  std::uint16_t Status() override { return link_ ? link_->Status() : 0; }
  void Send(std::uint8_t ch) override {
    if (link_) link_->Send(ch);
  }
  void SendBlock(std::span<const std::uint8_t> bytes) override {
    if (link_) link_->SendBlock(bytes);
  }
  void Push() override {
    if (link_) link_->Push();
  }
  void PushSoon() override {
    if (link_) link_->PushSoon();
  }
  std::uint8_t Receive() override { return link_ ? link_->Receive() : 0; }
  // Before a connection is attached a look may be what attaches it.
  bool LookDue() override { return link_ ? link_->LookDue() : true; }
  void SetDtr(bool raise) override {
    if (link_) link_->SetDtr(raise);
  }
  void PurgeOutput() override {
    if (link_) link_->PurgeOutput();
  }
  void SetBreak(bool) override {}
  // Kept for a connection attached later, too.
  void SetOutputWait(OutputWait wait) override {
    output_wait_ = std::move(wait);
    if (link_) link_->SetOutputWait(output_wait_);
  }
  void AddWakeDescriptors(std::vector<int>& fds) override {
    if (link_) link_->AddWakeDescriptors(fds);
  }
  // None: the connection is the door's own, not one handed over.
  void AddHandedOverDescriptors(std::vector<int>&) const override {}

 protected:
  // The connection once attached; empty before.
  std::unique_ptr<SocketLink> link_;
  // Given to link_ whenever a connection is attached.
  OutputWait output_wait_;
};

}  // namespace tiva
