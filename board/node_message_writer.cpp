#include "board/node_message_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "board/folder_files.h"
#include "platform/control_chars.h"
#include "platform/cp437.h"
#include "platform/share_lock.h"
#include "platform/utf8_decoder.h"

namespace tiva::board {

namespace {

constexpr int kHeldTries = 40;
constexpr auto kHeldWait = std::chrono::milliseconds(50);

char Cp437Of(char32_t code) {
  if (code < 0x20 || code == 0x7F) return ' ';
  if (code < 0x80) return static_cast<char>(code);
  const auto byte = UnicodeToCp437(code);
  return byte ? static_cast<char>(*byte) : '?';
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it, saying whether the close went well.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// True when `fd` is still the file named `path` (not one deleted or
// replaced since it was opened).
bool StillNamed(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
         opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

std::string NodeMessageBytes(std::string_view text, std::string& error) {
  Utf8Decoder decoder;
  std::u32string codes;
  for (const char ch : text) {
    decoder.Feed(static_cast<std::uint8_t>(ch), codes);
    if (codes.size() > kNodeMessageMax) break;
  }
  if (codes.size() > kNodeMessageMax) {
    error = "the message is longer than " + std::to_string(kNodeMessageMax) + " characters";
    return {};
  }
  std::string bytes;
  for (const char32_t code : codes) bytes += Cp437Of(code);
  if (bytes.find_first_not_of(' ') == std::string::npos) {
    error = "the message is empty";
    return {};
  }
  bytes += kCtrlA;
  bytes += "\r\n";
  return bytes;
}

std::string LeaveNodeMessage(const std::string& folder, int node, std::string_view text) {
  std::string error;
  const std::string bytes = NodeMessageBytes(text, error);
  if (!error.empty()) return error;
  const std::string path = FindInFolder(folder, "NODE" + std::to_string(node) + ".RA");
  const ShareMode mode{.reads = false, .writes = true, .denies_read = false, .denies_write = true};
  for (int attempt = 0; attempt < kHeldTries; ++attempt) {
    // Read access too: the sharing announcement is a shared lock.
    Descriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0664));
    if (fd.get() < 0) return path + ": " + std::strerror(errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return path + ": not a regular file";
    if (ClaimShareMode(fd.get(), mode, {.readable = true, .writable = true}).ok() && StillNamed(fd.get(), path)) {
      if (!WriteAll(fd.get(), bytes) || fsync(fd.get()) != 0) return path + ": " + std::strerror(errno);
      if (!fd.Close()) return path + ": " + std::strerror(errno);
      return {};
    }
    std::this_thread::sleep_for(kHeldWait);
  }
  return path + ": held by the node's door for too long; try again";
}

}  // namespace tiva::board
