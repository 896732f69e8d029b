// local_keys.h — scripted sysop keystrokes (TIVA_LOCAL_KEYS), encoded as a
// terminal would send them.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_reader.h"
#include "platform/keyboard.h"

namespace tiva {

// Keys from a regular file, read whole when opened and given out in order
// (an ESC at its very end is the Escape key), or from a FIFO, watched for as
// long as the keyboard lives: writers may come and go. Shift flags are 0.
class LocalKeysKeyboard : public Keyboard {
 public:
  // What Open returns: a keyboard, or a message saying why there is none.
  struct Opened {
    std::unique_ptr<LocalKeysKeyboard> keyboard;
    std::string error;
  };

  // Opens `path`. A missing or unreadable path, a directory, or anything but
  // a regular file, a FIFO or a character device gives an error message
  // ("path: reason"; the caller names the setting).
  static Opened Open(const std::string& path, MillisecondClock clock = MonotonicMilliseconds);

  ~LocalKeysKeyboard() override;
  LocalKeysKeyboard(const LocalKeysKeyboard&) = delete;
  LocalKeysKeyboard& operator=(const LocalKeysKeyboard&) = delete;

  bool KeyWaiting() override;
  Key ReadKey() override;
  std::uint8_t ShiftFlags() override { return 0; }
  void AddWakeDescriptors(std::vector<int>& fds) override;
  int MillisecondsToHeldKey() override { return stream_ ? stream_->MillisecondsToHeldKey() : -1; }
  // A regular file given out to its end; a FIFO or device never is.
  bool Exhausted() override { return file_keys_.empty() && !stream_; }

  // The most of a regular file that is read, so a wrong path to a huge file
  // cannot exhaust memory.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

 private:
  LocalKeysKeyboard() = default;

  std::deque<Key> file_keys_;
  int fd_ = -1;  // the FIFO, owned
  std::optional<KeyReader> stream_;
};

}  // namespace tiva
