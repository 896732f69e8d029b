#include "web/log_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"

namespace tiva::web {

namespace {

// A log that grows faster than this between two looks is shown from here
// on: the board shows the last lines, not everything.
constexpr std::uint64_t kMostRead = 64 * 1024;

std::string Utf8Line(std::string_view line) {
  std::string out;
  for (const char ch : line) {
    if (ch != '\r') AppendUtf8(out, static_cast<std::uint8_t>(ch));
  }
  return out;
}

}  // namespace

std::vector<std::string> LogTail::ReadNew(bool& restarted) {
  restarted = false;
  std::vector<std::string> added;
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return added;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return added;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (!started_ || info.st_ino != inode_ || size < offset_) {
    restarted = started_;
    started_ = true;
    inode_ = info.st_ino;
    lines_.clear();
    partial_.clear();
    offset_ = 0;
  }
  bool skipped = false;
  if (size - offset_ > kMostRead) {
    offset_ = size - kMostRead;
    partial_.clear();
    skipped = true;
  }
  std::string bytes(size - offset_, '\0');
  const ssize_t got = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset_));
  close(fd);
  if (got <= 0) return added;
  bytes.resize(static_cast<std::size_t>(got));
  offset_ += static_cast<std::uint64_t>(got);
  std::size_t start = 0;
  // After a skip the first piece is the end of a line already gone.
  if (skipped) start = bytes.find('\n') == std::string::npos ? bytes.size() : bytes.find('\n') + 1;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    partial_.append(bytes, start, end - start);
    added.push_back(Utf8Line(partial_));
    partial_.clear();
  }
  partial_.append(bytes, start, std::string::npos);
  for (const std::string& line : added) lines_.push_back(line);
  while (lines_.size() > kKeptLines) lines_.pop_front();
  if (added.size() > kKeptLines) added.erase(added.begin(), added.end() - kKeptLines);
  return added;
}

}  // namespace tiva::web
