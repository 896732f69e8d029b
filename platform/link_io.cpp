#include "platform/link_io.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/signals.h"

namespace tiva {

namespace {

bool TryAgain(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

using SteadyClock = std::chrono::steady_clock;

// Rounded up, so that a wait never ends before the deadline.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// How much one write() may be handed once poll() has reported room,
// without a chance of blocking; 0 for no limit, when the descriptor never
// blocks (a socket written with MSG_DONTWAIT, or one whose owner made it
// non-blocking) and simply takes what fits.
std::size_t SafeChunk(int fd, bool is_socket) {
  if (is_socket) return 0;
  // Asked each time: the flags belong to whoever shares the descriptor.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) return 0;
  struct stat info {};
  // A pipe that polls writable has a free page, which holds PIPE_BUF
  // bytes; a terminal may have room for a single byte only.
  if (fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) return PIPE_BUF;
  return 1;
}

}  // namespace

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool WatchTcpConnection(int fd) {
  int protocol = 0;
  socklen_t length = sizeof protocol;
  if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 || protocol != IPPROTO_TCP) return false;
  // Probes after a minute of quiet, every ten seconds, six unanswered
  // ones end it; data unacknowledged for two minutes ends it too.
  constexpr int kOn = 1;
  constexpr int kIdleSeconds = 60;
  constexpr int kProbeEverySeconds = 10;
  constexpr int kProbes = 6;
  constexpr unsigned kUnacknowledgedMs = 120'000;
  bool ok = setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &kOn, sizeof kOn) == 0;
  ok = setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kIdleSeconds, sizeof kIdleSeconds) == 0 && ok;
  ok = setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kProbeEverySeconds, sizeof kProbeEverySeconds) == 0 && ok;
  ok = setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kProbes, sizeof kProbes) == 0 && ok;
  ok = setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedMs, sizeof kUnacknowledgedMs) == 0 && ok;
  // The door gathers its output itself and writes a piece when it is
  // done: held back for the peer's acknowledgement of the last one (which
  // the peer may delay), each piece would wait for nothing.
  ok = setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &kOn, sizeof kOn) == 0 && ok;
  return ok;
}

LinkRead ReadByteNow(int fd, bool is_socket, std::uint8_t& byte) {
  if (is_socket) {
    // MSG_DONTWAIT makes this one call non-blocking; the descriptor's own
    // flags belong to whoever handed it over and stay as they are.
    const ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    if (got == 1) return LinkRead::kByte;
    if (got < 0 && TryAgain(errno)) return LinkRead::kNothing;
    return LinkRead::kEnded;
  }
  pollfd p{fd, POLLIN, 0};
  const int ready = poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR ? LinkRead::kNothing : LinkRead::kEnded;
  if (ready == 0) return LinkRead::kNothing;
  if (p.revents & POLLNVAL) return LinkRead::kEnded;
  // Readable (or hung up, which read() then reports): a pipe or terminal
  // hands over what it has without waiting.
  const ssize_t got = read(fd, &byte, 1);
  if (got == 1) return LinkRead::kByte;
  if (got < 0 && TryAgain(errno)) return LinkRead::kNothing;
  return LinkRead::kEnded;
}

LinkWrite WriteBounded(int fd, bool is_socket, std::span<const std::uint8_t> bytes, WriteGoal goal, int bound_ms,
                       std::size_t& written) {
  written = 0;
  const std::size_t chunk = SafeChunk(fd, is_socket);
  // A socket is simply tried. Anything else is written to only after
  // poll() has reported room, and has not hung up: a pipe without a reader
  // would raise SIGPIPE.
  bool room = is_socket;
  bool polled = false;  // room was reported by poll(), not assumed
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(bound_ms);
  while (written < bytes.size()) {
    if (room) {
      const std::size_t left = bytes.size() - written;
      const std::size_t want = chunk == 0 ? left : std::min(left, chunk);
      // MSG_NOSIGNAL: a vanished peer is a result here, not a SIGPIPE.
      const ssize_t put = is_socket ? send(fd, bytes.data() + written, want, MSG_DONTWAIT | MSG_NOSIGNAL)
                                    : write(fd, bytes.data() + written, want);
      if (put < 0 && !TryAgain(errno)) return LinkWrite::kEnded;
      if (put > 0) {
        written += static_cast<std::size_t>(put);
        // The bound is for a link that takes nothing: a slow line that
        // keeps taking bytes is still there.
        deadline = SteadyClock::now() + std::chrono::milliseconds(bound_ms);
        room = is_socket;
        continue;
      }
      // Room was reported and still nothing went in: without this a
      // descriptor that keeps saying so would be retried for ever.
      if (polled && MillisecondsLeft(deadline) == 0) return LinkWrite::kTimedOut;
    }
    const bool enough = goal == WriteGoal::kNoWait || (goal == WriteGoal::kSome && written > 0);
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, enough ? 0 : MillisecondsLeft(deadline));
    if (ready < 0) {
      if (errno != EINTR) return LinkWrite::kEnded;
      // The call is being ended from outside; waiting on serves nobody.
      if (HangupSignalled()) return LinkWrite::kTimedOut;
      continue;
    }
    if (ready == 0) {
      if (enough) return LinkWrite::kSent;
      if (MillisecondsLeft(deadline) == 0) return LinkWrite::kTimedOut;
      continue;
    }
    if (p.revents & POLLNVAL) return LinkWrite::kEnded;
    // A socket's send says itself that the peer has gone.
    if (!is_socket && (p.revents & (POLLERR | POLLHUP)) != 0) return LinkWrite::kEnded;
    room = true;
    polled = true;
  }
  return LinkWrite::kSent;
}

bool PeerHungUp(int fd) {
  // POLLRDHUP: a socket's peer has closed its end, which shows even while
  // bytes it sent before are still unread.
  pollfd p{fd, POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int UnsentSocketBytes(int fd) {
  int queued = 0;
  if (ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return queued;
}

OutputQueueKind OutputQueueKindOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return OutputQueueKind::kUnknown;
  if (S_ISSOCK(info.st_mode)) return OutputQueueKind::kSocket;
  if (S_ISFIFO(info.st_mode)) return OutputQueueKind::kPipe;
  if (isatty(fd) != 0) return OutputQueueKind::kTerminal;
  return OutputQueueKind::kUnknown;
}

int QueuedOutput(int fd, OutputQueueKind kind) {
  int queued = 0;
  int result = -1;
  switch (kind) {
    case OutputQueueKind::kSocket:
    case OutputQueueKind::kTerminal:
      // A socket's SIOCOUTQ and a terminal's TIOCOUTQ are one request on
      // this host: what the system still holds to send.
      static_assert(SIOCOUTQ == TIOCOUTQ);
      result = ioctl(fd, TIOCOUTQ, &queued);
      break;
    case OutputQueueKind::kPipe:
      // Either end of a pipe tells how much it holds.
      result = ioctl(fd, FIONREAD, &queued);
      break;
    case OutputQueueKind::kUnknown:
      break;
  }
  return result != 0 || queued < 0 ? -1 : queued;
}

void PauseMicroseconds(int microseconds) {
  const timespec pause{microseconds / 1'000'000, static_cast<long>(microseconds % 1'000'000) * 1000};
  (void)nanosleep(&pause, nullptr);
}

}  // namespace tiva
