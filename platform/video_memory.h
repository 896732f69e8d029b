// video_memory.h — the 4000 bytes behind the local screen: the PC text
// buffer's layout (80x25 cells row by row, character then attribute).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/io_result.h"
#include "platform/screen.h"

namespace tiva {

// Either plain memory, or a file mapped shared so that other processes
// watch the live screen; the file keeps the last screen after the program
// ends. Fixed in place for its whole life: a Screen points into it.
class VideoMemory {
 public:
  // Plain memory without a path. With one, the file is created if needed
  // and cut to exactly 4000 zero bytes. On failure the DOS error number
  // (3 missing directory, 5 a directory or other non-file, not writable)
  // comes back, and `message` (when given) says what went wrong.
  static IoValue<std::unique_ptr<VideoMemory>> Open(const std::optional<std::string>& path,
                                                    std::string* message = nullptr);

  ~VideoMemory();
  VideoMemory(const VideoMemory&) = delete;
  VideoMemory& operator=(const VideoMemory&) = delete;

  std::span<std::uint8_t, kScreenBytes> Cells() { return cells_; }
  // True when the cells live in a file.
  bool Mapped() const { return mapping_ != nullptr; }
  // Sets the file's modification time when the cells changed since the
  // last call. Writes through the mapping raise no file event, so a
  // watcher that waits on events (rather than looking again and again)
  // learns of a change this way. Nothing for plain memory.
  void AnnounceChanges();

 private:
  VideoMemory();
  VideoMemory(void* mapping, int fd);

  std::unique_ptr<std::array<std::uint8_t, kScreenBytes>> memory_;
  void* mapping_ = nullptr;
  int fd_ = -1;  // the file, kept open to set its time
  std::span<std::uint8_t, kScreenBytes> cells_;
  std::array<std::uint8_t, kScreenBytes> announced_{};  // the cells when last announced
};

}  // namespace tiva
