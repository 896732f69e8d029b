#include "platform/link_io.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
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

LinkWrite WriteByteBounded(int fd, bool is_socket, std::uint8_t byte, int bound_ms) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(bound_ms);
  for (;;) {
    if (is_socket) {
      // MSG_NOSIGNAL: a vanished peer is a result here, not a SIGPIPE.
      const ssize_t put = send(fd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (put == 1) return LinkWrite::kSent;
      if (put < 0 && !TryAgain(errno)) return LinkWrite::kEnded;
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0) {
      if (errno != EINTR) return LinkWrite::kEnded;
      // The call is being ended from outside; waiting on serves nobody.
      if (HangupSignalled()) return LinkWrite::kTimedOut;
      continue;
    }
    if (ready == 0) {
      if (MillisecondsLeft(deadline) == 0) return LinkWrite::kTimedOut;
      continue;
    }
    if (p.revents & POLLNVAL) return LinkWrite::kEnded;
    if (!is_socket) {
      // One byte after POLLOUT always fits in a pipe or terminal, so this
      // write cannot block even on a blocking descriptor.
      const ssize_t put = write(fd, &byte, 1);
      if (put == 1) return LinkWrite::kSent;
      if (put < 0 && !TryAgain(errno)) return LinkWrite::kEnded;
    }
    if (MillisecondsLeft(deadline) == 0) return LinkWrite::kTimedOut;
  }
}

bool PeerHungUp(int fd) {
  pollfd p{fd, 0, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int UnsentSocketBytes(int fd) {
  int queued = 0;
  if (ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return queued;
}

}  // namespace tiva
