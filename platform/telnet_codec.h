// telnet_codec.h — the Telnet protocol (RFC 854) between the caller's
// client and the door's byte stream, with no I/O of its own: received
// bytes in, data bytes and protocol replies out; data bytes in, encoded
// bytes out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tiva {

namespace telnet {
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kOptionBinary = 0;           // RFC 856
inline constexpr std::uint8_t kOptionEcho = 1;             // RFC 857
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;  // RFC 858
}  // namespace telnet

// Longest subnegotiation skipped as one; a peer that never ends one gets
// its later bytes read as data again instead of swallowing the call.
inline constexpr std::size_t kMaxSubnegotiation = 256;

// Offers the door's side of the session (it echoes, suppresses go-ahead
// and sends binary) and asks the client for binary and no go-ahead.
// Options are negotiated after RFC 1143: every request gets at most one
// answer, and only a change of state is answered, so two sides can never
// loop. Any other option is refused.
class TelnetCodec {
 public:
  // The opening offers, to be sent once when the session starts.
  void Start(std::string& out);

  // One received byte. A data byte is appended to `data` (commands are
  // stripped, IAC IAC gives 0xFF, CR NUL and CR LF give CR); answers to
  // the peer's requests are appended to `reply`.
  void Receive(std::uint8_t byte, std::string& data, std::string& reply);

  // One data byte to send, encoded (0xFF doubled; a bare CR followed by
  // NUL while the door's binary mode is off).
  void Encode(std::uint8_t byte, std::string& out);
  // How many of the first of `bytes` Encode would give as they are, with
  // nothing added and nothing changed for the next.
  std::size_t EncodedAsTheyAre(std::span<const std::uint8_t> bytes) const;

  // Whether an option is in force on the door's side / the client's side.
  bool LocalEnabled(std::uint8_t option) const { return us_[option] == Side::kYes; }
  bool RemoteEnabled(std::uint8_t option) const { return him_[option] == Side::kYes; }

 private:
  enum class Side : std::uint8_t { kNo, kYes, kWantNo, kWantYes };
  enum class State : std::uint8_t { kData, kIac, kOption, kSub, kSubIac };

  void Command(std::uint8_t verb, std::uint8_t option, std::string& reply);
  void Data(std::uint8_t byte, std::string& data);

  std::array<Side, 256> us_{};   // options the door performs
  std::array<Side, 256> him_{};  // options the client performs
  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::size_t sub_length_ = 0;
  bool after_cr_in_ = false;   // a received CR may be followed by LF or NUL
  bool after_cr_out_ = false;  // a sent CR still needs its NUL or LF
};

}  // namespace tiva
