#include "board/video_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tiva::board {

namespace {

std::string Failure(const std::string& path, const std::string& why) { return path + ": " + why; }

std::string WrongSize(long long bytes) {
  return "holds " + std::to_string(bytes) + " bytes, not the " + std::to_string(kScreenBytes) + " of an 80x25 screen";
}

}  // namespace

VideoFile::Opened VideoFile::Open(const std::string& path) {
  // Opened before it is looked at, so what is checked is what is read; a
  // FIFO in its place must not keep the open waiting for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {nullptr, Failure(path, std::strerror(errno))};
  std::unique_ptr<VideoFile> file(new VideoFile(fd, path));
  struct stat info {};
  if (fstat(fd, &info) != 0) return {nullptr, Failure(path, std::strerror(errno))};
  if (!S_ISREG(info.st_mode)) return {nullptr, Failure(path, "not a regular file (a door's TIVA_VIDEO file is one)")};
  if (info.st_size != kScreenBytes) return {nullptr, Failure(path, WrongSize(info.st_size))};
  return {std::move(file), {}};
}

VideoFile::~VideoFile() { close(fd_); }

bool VideoFile::Read(ScreenCells& cells, std::string& error) const {
  std::size_t got = 0;
  while (got < cells.size()) {
    const ssize_t n = pread(fd_, cells.data() + got, cells.size() - got, static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0) {
      error = Failure(path_, std::strerror(errno));
      return false;
    } else {
      struct stat info {};
      error = Failure(path_, WrongSize(fstat(fd_, &info) == 0 ? info.st_size : static_cast<long long>(got)));
      return false;
    }
  }
  return true;
}

}  // namespace tiva::board
