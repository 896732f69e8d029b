#include "platform/key_reader.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tiva {

namespace {
// One read's worth; the rest waits in the kernel until these keys are used,
// which keeps the queue small however much is pasted.
constexpr std::size_t kChunk = 64;
}  // namespace

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

KeyReader::KeyReader(int fd, MillisecondClock clock) : fd_(fd), clock_(std::move(clock)), ended_(fd < 0) {}

void KeyReader::ReadAvailable() {
  pollfd p{fd_, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready < 0 || p.revents == 0) return;  // EINTR or nothing: try next time
  if (p.revents & POLLNVAL) {
    ended_ = true;
    return;
  }
  std::uint8_t bytes[kChunk];
  ssize_t got = read(fd_, bytes, sizeof bytes);
  if (got > 0) {
    std::vector<Key> out;
    for (ssize_t i = 0; i < got; ++i) decoder_.Feed(bytes[i], out);
    keys_.insert(keys_.end(), out.begin(), out.end());
    last_byte_ms_ = clock_();
    return;
  }
  // Readable but nothing read is the end of the stream (or a terminal that
  // has gone away); EAGAIN means another reader was quicker.
  if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    ended_ = true;
  }
}

bool KeyReader::KeyWaiting() {
  if (!keys_.empty()) return true;
  if (!ended_) ReadAvailable();
  if (keys_.empty() && decoder_.Pending() && (ended_ || clock_() - last_byte_ms_ >= kEscapeTimeoutMs)) {
    std::vector<Key> out;
    decoder_.Timeout(out);
    keys_.insert(keys_.end(), out.begin(), out.end());
  }
  return !keys_.empty();
}

Key KeyReader::ReadKey() {
  if (keys_.empty() && !KeyWaiting()) return Key{};
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyReader::MillisecondsToHeldKey() const {
  if (!keys_.empty() || !decoder_.Pending()) return -1;
  const std::int64_t left = kEscapeTimeoutMs - (clock_() - last_byte_ms_);
  return left < 0 ? 0 : static_cast<int>(left);
}

void KeyReader::AddWakeDescriptors(std::vector<int>& fds) const {
  if (!ended_) fds.push_back(fd_);
}

}  // namespace tiva
