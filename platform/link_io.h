// link_io.h — reading and writing a descriptor that another process may
// share, without ever blocking in read() or write() and without changing
// the descriptor's flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tiva {

// How long a send may wait for room before the link is given up: long
// enough for a slow line to catch up, short enough that a peer that has
// stopped reading cannot hold the door for good.
inline constexpr int kSendBoundMs = 30000;

enum class LinkRead { kByte, kNothing, kEnded };
enum class LinkWrite { kSent, kTimedOut, kEnded };

// True when `fd` is a socket (send/recv flags can then replace O_NONBLOCK).
bool IsSocket(int fd);

// On a TCP connection, asks the system to notice a path that has died
// without a word (a caller's router gone) within about two minutes instead
// of the quarter of an hour it otherwise takes: keepalive probes while
// idle, and a limit on how long sent data may stay unacknowledged; and the
// door's pieces of output are sent as they are written (no delay waiting
// for acknowledgements).
// Anything else is left as it is. True when the settings took.
bool WatchTcpConnection(int fd);

// Reads at most one byte if one is there now. kEnded: the peer has gone
// (end of stream, reset, hang-up or an invalid descriptor).
[[nodiscard]] LinkRead ReadByteNow(int fd, bool is_socket, std::uint8_t& byte);

// How far a bounded write goes: until every byte is taken; until the
// descriptor has taken at least one and would take no more without
// waiting; or only as far as it takes bytes without any wait at all.
enum class WriteGoal { kAll, kSome, kNoWait };

// Writes from the front of `bytes`, waiting in poll() for room whenever the
// descriptor takes nothing; `written` says how many went, whatever the
// result. kTimedOut: no room came for `bound_ms` at a stretch; kEnded: the
// peer has gone. A blocking pipe or terminal is given only as much per
// write() as it is sure to take after poll() reported room.
[[nodiscard]] LinkWrite WriteBounded(int fd, bool is_socket, std::span<const std::uint8_t> bytes, WriteGoal goal,
                                     int bound_ms, std::size_t& written);

// True when the peer has hung up (closed its end) or the descriptor is in
// error, without reading anything: also while unread input waits.
bool PeerHungUp(int fd);

// Bytes written to a socket that its peer has not yet taken (0 for
// anything that is not a socket or cannot tell).
int UnsentSocketBytes(int fd);

// How the system's queue of output written to a descriptor can be asked
// for, found out once per descriptor.
enum class OutputQueueKind { kSocket, kTerminal, kPipe, kUnknown };
OutputQueueKind OutputQueueKindOf(int fd);

// Bytes written to `fd` that are still in the system's queue (on a
// socket, as the kernel counts them, overhead included); -1 when that
// cannot be told.
int QueuedOutput(int fd, OutputQueueKind kind);

// Sleeps `microseconds` (less when a signal comes): for waiting on a
// queue that tells nobody when it empties.
void PauseMicroseconds(int microseconds);

}  // namespace tiva
