#include "board/door_keys_fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tiva::board {

namespace {

std::string Failure(const std::string& path, const std::string& why) { return path + ": " + why; }

constexpr const char* kNotAFifo = "not a FIFO (make one with mkfifo and start the door with TIVA_LOCAL_KEYS naming it)";

}  // namespace

DoorKeysFifo::Opened DoorKeysFifo::Open(const std::string& path) {
  // Looked at first: opening a device or a file for writing is not
  // harmless the way opening a FIFO is.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {nullptr, Failure(path, std::strerror(errno))};
  if (!S_ISFIFO(info.st_mode)) return {nullptr, Failure(path, kNotAFifo)};
  // Without a reader a non-blocking open for writing fails with ENXIO at
  // once, where a blocking one would wait for a door to start.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENXIO) return {nullptr, Failure(path, "no door is reading it (none runs on it now)")};
  if (fd < 0) return {nullptr, Failure(path, std::strerror(errno))};
  std::unique_ptr<DoorKeysFifo> fifo(new DoorKeysFifo(fd));
  // The path may have been replaced between the look and the open.
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return {nullptr, Failure(path, kNotAFifo)};
  return {std::move(fifo), {}};
}

DoorKeysFifo::~DoorKeysFifo() { close(fd_); }

void DoorKeysFifo::Send(std::string_view keys) {
  if (keys.empty() || ended_) return;
  if (waiting_bytes_ + keys.size() > kMaxWaiting) return;
  waiting_.emplace_back(keys);
  waiting_bytes_ += keys.size();
  Flush();
}

void DoorKeysFifo::Flush() {
  while (!waiting_.empty() && !ended_) {
    const std::string& piece = waiting_.front();
    const ssize_t wrote = write(fd_, piece.data(), piece.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && errno == EPIPE) ended_ = true;
    if (wrote < 0) return;  // no room now (EAGAIN), or the door has gone
    if (static_cast<std::size_t>(wrote) < piece.size()) {
      // Only a piece longer than PIPE_BUF can go in part of the way.
      waiting_.front().erase(0, static_cast<std::size_t>(wrote));
      waiting_bytes_ -= static_cast<std::size_t>(wrote);
      return;
    }
    waiting_bytes_ -= piece.size();
    waiting_.pop_front();
  }
}

short DoorKeysFifo::WantedEvents() const { return waiting_.empty() ? 0 : POLLOUT; }

void DoorKeysFifo::OnPollResult(short revents) {
  // Linux reports POLLERR on a FIFO's write end once it has no reader.
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) ended_ = true;
  if (revents & POLLOUT) Flush();
}

bool DoorKeysFifo::DoorEnded() {
  if (!ended_) {
    pollfd p{fd_, 0, 0};
    if (poll(&p, 1, 0) > 0) OnPollResult(p.revents);
  }
  return ended_;
}

}  // namespace tiva::board
