// socket_link.h — the caller's link over a connection the BBS hands to the
// door: an inherited socket or terminal ("fd:N"), or standard input and
// output ("stdio").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/caller_terminal_mode.h"
#include "platform/descriptor_stream.h"
#include "platform/link_io.h"
#include "platform/serial_port.h"

namespace tiva {

// Carrier is "the peer is still there": an end of stream, a reset or a
// hang-up drops it for good (until the next Init), seen by the next Status
// after a wait and within a millisecond otherwise, whether or not input
// sent before it is still unread (that input can still be received). Sent bytes are held in
// a transmit buffer until Push or until it is full. Transmit empty is
// "nothing held and the kernel's send queue empty" on a socket, "nothing
// held" otherwise. Lowering DTR sends what is held and shuts a socket down
// (the hang-up); a pipe or terminal cannot be hung up, so the link only
// counts as lost then.
//
// The connection belongs to whoever handed it over: Init works on
// duplicates of the descriptors and Deinit closes only those, so the
// original stays usable and a later Init re-attaches to it. The shared
// descriptors' flags are never changed.
class SocketLink : public SerialPort {
 public:
  // Reads `read_fd` and writes `write_fd` (the same number for a socket).
  // Writing out that finds no room for `send_bound_ms` gives the link up.
  SocketLink(int read_fd, int write_fd, int send_bound_ms = kSendBoundMs);
  ~SocketLink() override;
  SocketLink(const SocketLink&) = delete;
  SocketLink& operator=(const SocketLink&) = delete;

  // Fails (returns 0) when the descriptors are not open.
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
  // Discards what the link holds; the kernel's queue cannot be taken back,
  // what it holds still goes out.
  void PurgeOutput() override { stream_.Purge(); }
  // A connection has no break signal.
  void SetBreak(bool) override {}
  // The read descriptor while the link is up and nothing received is held
  // back unread (so an unread backlog never makes a wait return at once).
  void SetOutputWait(OutputWait wait) override { stream_.SetOutputWait(std::move(wait)); }
  void AddWakeDescriptors(std::vector<int>& fds) override;
  // The descriptors given to the constructor, those above standard error.
  void AddHandedOverDescriptors(std::vector<int>& fds) const override;

 private:
  void Close();
  void Recheck();

  int source_read_fd_;
  int source_write_fd_;
  // Our duplicates of the descriptors while open.
  DescriptorStream stream_;
  // A caller on a terminal has it raw while the link is open.
  CallerTerminalMode terminal_mode_;
  std::string failure_;
};

}  // namespace tiva
