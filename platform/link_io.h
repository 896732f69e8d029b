// link_io.h — one byte at a time over a descriptor that another process
// may share, without ever blocking in read() or write() and without
// changing the descriptor's flags.
#pragma once

#include <cstdint>

namespace tiva {

// How long a send may wait for room before the link is given up: long
// enough for a slow line to catch up, short enough that a peer that has
// stopped reading cannot hold the door for good.
inline constexpr int kSendBoundMs = 30000;

enum class LinkRead { kByte, kNothing, kEnded };
enum class LinkWrite { kSent, kTimedOut, kEnded };

// True when `fd` is a socket (send/recv flags can then replace O_NONBLOCK).
bool IsSocket(int fd);

// Reads at most one byte if one is there now. kEnded: the peer has gone
// (end of stream, reset, hang-up or an invalid descriptor).
[[nodiscard]] LinkRead ReadByteNow(int fd, bool is_socket, std::uint8_t& byte);

// Writes one byte, waiting in poll() up to `bound_ms` for room. kTimedOut:
// no room came in time; kEnded: the peer has gone.
[[nodiscard]] LinkWrite WriteByteBounded(int fd, bool is_socket, std::uint8_t byte, int bound_ms);

// True when the peer has hung up or the descriptor is in error, without
// reading anything.
bool PeerHungUp(int fd);

// Bytes written to a socket that its peer has not yet taken (0 for
// anything that is not a socket or cannot tell).
int UnsentSocketBytes(int fd);

}  // namespace tiva
