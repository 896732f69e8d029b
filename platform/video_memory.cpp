#include "platform/video_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errno_to_dos.h"

namespace tiva {

namespace {

constexpr mode_t kVideoFilePermissions = 0644;

IoValue<std::unique_ptr<VideoMemory>> Failure(int dos_error, const std::string& path, const char* what, int host_error,
                                              std::string* message) {
  if (message != nullptr) *message = path + ": " + what + ": " + std::strerror(host_error);
  return IoValue<std::unique_ptr<VideoMemory>>::Fail(dos_error);
}

}  // namespace

VideoMemory::VideoMemory() : memory_(std::make_unique<std::array<std::uint8_t, kScreenBytes>>()), cells_(*memory_) {}

VideoMemory::VideoMemory(void* mapping, int fd)
    : mapping_(mapping),
      fd_(fd),
      cells_(std::span<std::uint8_t, kScreenBytes>(static_cast<std::uint8_t*>(mapping), kScreenBytes)) {}

VideoMemory::~VideoMemory() {
  if (mapping_ != nullptr) (void)munmap(mapping_, kScreenBytes);
  if (fd_ >= 0) (void)close(fd_);
}

void VideoMemory::AnnounceChanges() {
  if (fd_ < 0 || std::memcmp(announced_.data(), cells_.data(), kScreenBytes) == 0) return;
  std::memcpy(announced_.data(), cells_.data(), kScreenBytes);
  // A watcher that misses this looks again at its next event; nothing to report.
  (void)futimens(fd_, nullptr);
}

IoValue<std::unique_ptr<VideoMemory>> VideoMemory::Open(const std::optional<std::string>& path, std::string* message) {
  if (!path) return {std::unique_ptr<VideoMemory>(new VideoMemory())};

  const int fd = open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kVideoFilePermissions);
  if (fd < 0) {
    const int error = errno;
    const int dos = error == ENOENT ? dos_error::kPathNotFound : DosErrorFromErrno(error, dos_error::kAccessDenied);
    return Failure(dos, *path, "cannot open the screen file", error, message);
  }
  // Only a regular file can be mapped and keeps the screen after the end.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    (void)close(fd);
    return Failure(dos_error::kAccessDenied, *path, "not a regular file", EINVAL, message);
  }
  // A file of the screen's size (the last run's) keeps it: sizing it again
  // would only cost the file system a change.
  if (info.st_size != static_cast<off_t>(kScreenBytes) && ftruncate(fd, kScreenBytes) != 0) {
    const int error = errno;
    (void)close(fd);
    return Failure(DosErrorFromErrno(error, dos_error::kDiskWriteError), *path, "cannot size the screen file", error,
                   message);
  }
  // Reserving the blocks now means a full disk is reported here, not as a
  // fault when the screen is first written through the mapping.
  if (const int error = posix_fallocate(fd, 0, kScreenBytes); error == ENOSPC || error == EDQUOT) {
    (void)close(fd);
    return Failure(dos_error::kDiskWriteError, *path, "cannot size the screen file", error, message);
  }
  void* mapping = mmap(nullptr, kScreenBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const int map_error = errno;
  if (mapping == MAP_FAILED) {
    (void)close(fd);
    return Failure(dos_error::kAccessDenied, *path, "cannot map the screen file", map_error, message);
  }
  // A screen left by an earlier run would show until the first clear.
  std::memset(mapping, 0, kScreenBytes);
  return {std::unique_ptr<VideoMemory>(new VideoMemory(mapping, fd))};
}

}  // namespace tiva
