// telnet_link.h — the caller's link with the Telnet protocol on top of a
// byte link ("telnet:fd:N", "telnet:stdio", "telnet:listen:HOST:PORT").
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial_port.h"
#include "platform/telnet_codec.h"

namespace tiva {

// Everything the door sends is encoded (0xFF doubled) and everything
// received is decoded before the kit sees it: receive-ready means a data
// byte is there, so Receive never has to wait, and protocol commands never
// reach the door. The first successful Init sends the opening offers.
// Encoded data bytes are held by the byte link until Push, like any
// others; offers and answers are pushed at once.
// Carrier, transmit-empty, DTR, purge and break are the byte link's.
//
// A link in input-only mode ("bridge:fd:N") stands where a bridge already
// speaks Telnet to the caller: it sends no offers and no answers and sends
// the door's bytes raw, and only drops the commands in the input.
class TelnetLink : public SerialPort {
 public:
  enum class Mode { kFull, kInputOnly };
  explicit TelnetLink(std::unique_ptr<SerialPort> bytes, Mode mode = Mode::kFull);

  std::uint16_t Init() override;
  std::string FailureReason() const override { return bytes_->FailureReason(); }
  void Deinit() override;
  std::uint16_t Status() override;
  void Send(std::uint8_t ch) override;
  // What needs no encoding goes to the byte link as it is.
  void SendBlock(std::span<const std::uint8_t> bytes) override;
  void Push() override { bytes_->Push(); }
  void PushSoon() override { bytes_->PushSoon(); }
  std::uint8_t Receive() override;
  bool LookDue() override { return !data_.empty() || bytes_->LookDue(); }
  void SetDtr(bool raise) override { bytes_->SetDtr(raise); }
  void PurgeOutput() override { bytes_->PurgeOutput(); }
  void SetBreak(bool on) override { bytes_->SetBreak(on); }
  void SetOutputWait(OutputWait wait) override { bytes_->SetOutputWait(std::move(wait)); }
  void AddWakeDescriptors(std::vector<int>& fds) override;
  void AddHandedOverDescriptors(std::vector<int>& fds) const override { bytes_->AddHandedOverDescriptors(fds); }

  const TelnetCodec& Codec() const { return codec_; }

 private:
  void SendRaw(const std::string& bytes);
  // Offers and answers go out at once, not with the next output.
  void Negotiate(const std::string& bytes);

  std::unique_ptr<SerialPort> bytes_;
  Mode mode_;
  TelnetCodec codec_;
  std::string data_;  // decoded bytes not yet taken
  std::string reply_;
  std::string encoded_;
};

}  // namespace tiva
