#include "platform/local_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/whole_transfer.h"

namespace tiva {

namespace {

std::string Failure(const std::string& path, const char* why) { return path + ": " + why; }

}  // namespace

LocalKeysKeyboard::Opened LocalKeysKeyboard::Open(const std::string& path, MillisecondClock clock) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {nullptr, Failure(path, std::strerror(errno))};
  std::unique_ptr<LocalKeysKeyboard> keyboard(new LocalKeysKeyboard());

  if (S_ISREG(st.st_mode)) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {nullptr, Failure(path, std::strerror(errno))};
    KeyDecoder decoder;
    std::vector<Key> keys;
    std::uint8_t buffer[4096];
    std::size_t total = 0;
    while (total < kMaxFileBytes) {
      const std::size_t wanted = std::min<std::size_t>(sizeof buffer, kMaxFileBytes - total);
      const Transfer got = ReadWhole(fd, std::span(buffer, wanted));
      for (std::size_t i = 0; i < got.bytes; ++i) decoder.Feed(buffer[i], keys);
      total += got.bytes;
      if (got.bytes < wanted) break;  // the end, or an error that ends the keys here
    }
    close(fd);
    // Nothing more will follow, so a held-back ESC is complete now.
    decoder.Timeout(keys);
    keyboard->file_keys_.assign(keys.begin(), keys.end());
    return {std::move(keyboard), {}};
  }

  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    return {nullptr, Failure(path, "not a file, FIFO or terminal")};
  }
  // Holding the FIFO open for writing too means it always has a writer: a
  // script that opens, writes and closes does not leave it hung up, which
  // would make it readable at end of file forever and the poll spin.
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {nullptr, Failure(path, std::strerror(errno))};
  keyboard->fd_ = fd;
  keyboard->stream_.emplace(fd, std::move(clock));
  return {std::move(keyboard), {}};
}

LocalKeysKeyboard::~LocalKeysKeyboard() {
  if (fd_ >= 0) close(fd_);
}

bool LocalKeysKeyboard::KeyWaiting() {
  if (!file_keys_.empty()) return true;
  return stream_ && stream_->KeyWaiting();
}

Key LocalKeysKeyboard::ReadKey() {
  if (!file_keys_.empty()) {
    Key key = file_keys_.front();
    file_keys_.pop_front();
    return key;
  }
  return stream_ ? stream_->ReadKey() : Key{};
}

void LocalKeysKeyboard::AddWakeDescriptors(std::vector<int>& fds) {
  if (stream_) stream_->AddWakeDescriptors(fds);
}

}  // namespace tiva
