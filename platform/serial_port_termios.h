// serial_port_termios.h — the caller's link on a real serial device (or a
// pseudo-terminal standing in for one), named by its path.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/descriptor_stream.h"
#include "platform/link_io.h"
#include "platform/serial_port.h"

namespace tiva {

// Raw 8N1 at whatever speed the BBS set; carrier is the DCD line, DTR and
// break are the line's own. A pseudo-terminal has no modem lines: there
// carrier means the other side is still open, and lowering DTR can only
// count the link as lost. Sent bytes are held in a transmit buffer until
// Push or until it is full; the line's status is looked at again after a
// wait and at most once a millisecond otherwise. Deinit leaves the line as
// it was found, except that closing it never drops DTR (so the call
// survives a reopen).
class TermiosSerialPort : public SerialPort {
 public:
  explicit TermiosSerialPort(std::string path, int send_bound_ms = kSendBoundMs);
  ~TermiosSerialPort() override;
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  // Fails (returns 0) when the path cannot be opened or is no terminal.
  std::uint16_t Init() override;
  std::string FailureReason() const override { return failure_; }
  void Deinit() override;
  std::uint16_t Status() override;
  void Send(std::uint8_t ch) override;
  void SendBlock(std::span<const std::uint8_t> bytes) override { stream_.SendBlock(bytes); }
  void Push() override;
  void PushSoon() override { stream_.PushSoon(); }
  std::uint8_t Receive() override;
  bool LookDue() override { return stream_.LookDue(); }
  void SetDtr(bool raise) override;
  void PurgeOutput() override;
  void SetBreak(bool on) override;
  void SetOutputWait(OutputWait wait) override { stream_.SetOutputWait(std::move(wait)); }
  // The device while the line is up and no received byte is held back.
  void AddWakeDescriptors(std::vector<int>& fds) override;
  // None: a program opens the device by its path.
  void AddHandedOverDescriptors(std::vector<int>&) const override {}

 private:
  bool CarrierDetected();
  void Recheck();

  std::string path_;
  termios saved_{};
  // As of the last recheck.
  bool carrier_ = false;
  DescriptorStream stream_;
  std::string failure_;
};

}  // namespace tiva
