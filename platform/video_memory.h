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

 private:
  VideoMemory();
  explicit VideoMemory(void* mapping);

  std::unique_ptr<std::array<std::uint8_t, kScreenBytes>> memory_;
  void* mapping_ = nullptr;
  std::span<std::uint8_t, kScreenBytes> cells_;
};

}  // namespace tiva
