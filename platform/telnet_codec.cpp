#include "platform/telnet_codec.h"

#include "platform/control_chars.h"

namespace tiva {

namespace {

// What the door performs: it echoes the caller's keys itself, never sends
// go-ahead, and sends 8-bit text and codes.
bool DoorPerforms(std::uint8_t option) {
  return option == telnet::kOptionEcho || option == telnet::kOptionSuppressGoAhead || option == telnet::kOptionBinary;
}

// What the client may perform. Its echo is refused: the door echoes, and
// both echoing would double every key.
bool ClientPerforms(std::uint8_t option) {
  return option == telnet::kOptionSuppressGoAhead || option == telnet::kOptionBinary;
}

void Put(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out += static_cast<char>(telnet::kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

void TelnetCodec::Start(std::string& out) {
  // Only options still off are offered, so a second start (the link
  // reopened after a shell) does not negotiate again.
  for (const std::uint8_t option : {telnet::kOptionEcho, telnet::kOptionSuppressGoAhead, telnet::kOptionBinary}) {
    if (us_[option] != Side::kNo) continue;
    us_[option] = Side::kWantYes;
    Put(out, telnet::kWill, option);
  }
  for (const std::uint8_t option : {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}) {
    if (him_[option] != Side::kNo) continue;
    him_[option] = Side::kWantYes;
    Put(out, telnet::kDo, option);
  }
}

void TelnetCodec::Data(std::uint8_t byte, std::string& data) {
  // A client ends a line with CR LF or CR NUL; the door takes CR as Enter.
  if (after_cr_in_ && (byte == kLf || byte == kNul)) {
    after_cr_in_ = false;
    return;
  }
  after_cr_in_ = byte == kCr;
  data += static_cast<char>(byte);
}

void TelnetCodec::Receive(std::uint8_t byte, std::string& data, std::string& reply) {
  switch (state_) {
    case State::kData:
      if (byte == telnet::kIac) {
        state_ = State::kIac;
      } else {
        Data(byte, data);
      }
      return;
    case State::kIac:
      state_ = State::kData;
      if (byte == telnet::kIac) {
        Data(byte, data);
      } else if (byte >= telnet::kWill) {
        verb_ = byte;
        state_ = State::kOption;
      } else if (byte == telnet::kSb) {
        sub_length_ = 0;
        state_ = State::kSub;
      }
      // Every other command (NOP, go-ahead, AYT, break, ...) means nothing
      // to the door.
      return;
    case State::kOption:
      state_ = State::kData;
      Command(verb_, byte, reply);
      return;
    case State::kSub:
      if (byte == telnet::kIac) {
        state_ = State::kSubIac;
      } else if (++sub_length_ > kMaxSubnegotiation) {
        state_ = State::kData;
      }
      return;
    case State::kSubIac:
      if (byte == telnet::kSe) {
        state_ = State::kData;
      } else if (byte == telnet::kIac) {
        state_ = ++sub_length_ > kMaxSubnegotiation ? State::kData : State::kSub;
      } else {
        // IAC and a command inside a subnegotiation: the peer broke it
        // off, so the command counts on its own.
        state_ = State::kIac;
        Receive(byte, data, reply);
      }
      return;
  }
}

void TelnetCodec::Command(std::uint8_t verb, std::uint8_t option, std::string& reply) {
  // The peer's WILL/WONT speak of its side, DO/DONT of ours. A request is
  // answered only when it changes the state; an answer to our own request
  // is only noted.
  const bool about_peer = verb == telnet::kWill || verb == telnet::kWont;
  const bool enable = verb == telnet::kWill || verb == telnet::kDo;
  Side& side = about_peer ? him_[option] : us_[option];
  const bool supported = about_peer ? ClientPerforms(option) : DoorPerforms(option);
  const std::uint8_t yes = about_peer ? telnet::kDo : telnet::kWill;
  const std::uint8_t no = about_peer ? telnet::kDont : telnet::kWont;
  switch (side) {
    case Side::kNo:
      if (!enable) return;
      if (supported) {
        side = Side::kYes;
        Put(reply, yes, option);
      } else {
        Put(reply, no, option);
      }
      return;
    case Side::kYes:
      if (enable) return;
      side = Side::kNo;
      Put(reply, no, option);
      return;
    case Side::kWantYes:
      side = enable ? Side::kYes : Side::kNo;
      return;
    case Side::kWantNo:
      // We never ask to switch an option off, but a state is a state.
      side = Side::kNo;
      return;
  }
}

std::size_t TelnetCodec::EncodedAsTheyAre(std::span<const std::uint8_t> bytes) const {
  if (after_cr_out_) return 0;
  const bool binary = LocalEnabled(telnet::kOptionBinary);
  std::size_t plain = 0;
  while (plain < bytes.size() && bytes[plain] != telnet::kIac && (binary || bytes[plain] != kCr)) ++plain;
  return plain;
}

void TelnetCodec::Encode(std::uint8_t byte, std::string& out) {
  // Outside binary mode a CR must be followed by LF or NUL (RFC 854).
  if (after_cr_out_ && byte != kLf) out += kNul;
  after_cr_out_ = byte == kCr && !LocalEnabled(telnet::kOptionBinary);
  out += static_cast<char>(byte);
  if (byte == telnet::kIac) out += static_cast<char>(telnet::kIac);
}

}  // namespace tiva
