#include "platform/telnet_link.h"

namespace tiva {

namespace {

// Raw bytes decoded per status check at most: a flood of commands is
// worked off over several checks instead of holding one up.
constexpr int kDecodeLimit = 64;

}  // namespace

TelnetLink::TelnetLink(std::unique_ptr<SerialPort> bytes, Mode mode) : bytes_(std::move(bytes)), mode_(mode) {}

std::uint16_t TelnetLink::Init() {
  const std::uint16_t result = bytes_->Init();
  if (result != kDriverReady || mode_ == Mode::kInputOnly) return result;
  std::string offers;
  codec_.Start(offers);
  Negotiate(offers);
  return result;
}

void TelnetLink::Deinit() {
  bytes_->Deinit();
  data_.clear();
}

std::uint16_t TelnetLink::Status() {
  std::uint16_t status = bytes_->Status();
  // Decoding goes on only while nothing decoded is waiting, so at most one
  // data byte is held here and the rest stays where waits can see it.
  for (int i = 0; i < kDecodeLimit && data_.empty() && (status & kStatusReceiveReady) != 0; ++i) {
    codec_.Receive(bytes_->Receive(), data_, reply_);
    if (!reply_.empty()) {
      Negotiate(reply_);
      reply_.clear();
    }
    // Asking the byte link again would make it read the next byte ahead,
    // which then no longer wakes the program's waits.
    if (!data_.empty()) break;
    status = bytes_->Status();
  }
  status &= static_cast<std::uint16_t>(~kStatusReceiveReady);
  if (!data_.empty()) status |= kStatusReceiveReady;
  return status;
}

void TelnetLink::Send(std::uint8_t ch) {
  if (mode_ == Mode::kInputOnly) {
    bytes_->Send(ch);
    return;
  }
  encoded_.clear();
  codec_.Encode(ch, encoded_);
  SendRaw(encoded_);
}

void TelnetLink::SendBlock(std::span<const std::uint8_t> bytes) {
  if (mode_ == Mode::kInputOnly) {
    bytes_->SendBlock(bytes);
    return;
  }
  while (!bytes.empty()) {
    const std::size_t plain = codec_.EncodedAsTheyAre(bytes);
    bytes_->SendBlock(bytes.first(plain));
    if (plain == bytes.size()) return;
    Send(bytes[plain]);
    bytes = bytes.subspan(plain + 1);
  }
}

std::uint8_t TelnetLink::Receive() {
  if (data_.empty()) (void)Status();
  if (data_.empty()) return 0;
  const auto ch = static_cast<std::uint8_t>(data_.front());
  data_.erase(0, 1);
  return ch;
}

void TelnetLink::AddWakeDescriptors(std::vector<int>& fds) {
  if (data_.empty()) bytes_->AddWakeDescriptors(fds);
}

void TelnetLink::SendRaw(const std::string& bytes) {
  for (const char byte : bytes) bytes_->Send(static_cast<std::uint8_t>(byte));
}

void TelnetLink::Negotiate(const std::string& bytes) {
  // Behind a bridge, answers would reach the caller as garbage.
  if (mode_ == Mode::kInputOnly) return;
  SendRaw(bytes);
  // The client waits for these before it settles its options; they are
  // few and come only while the options are being agreed.
  bytes_->Push();
}

}  // namespace tiva
