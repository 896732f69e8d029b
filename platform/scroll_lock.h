// scroll_lock.h — where the state of the Scroll Lock key comes from on a
// host that has no BIOS keyboard flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tiva {

// Answers "is Scroll Lock on" from the TIVA_SCROLL_LOCK setting: on, 1,
// true or yes; off, 0, false or no (in any case); anything else is a path
// whose existence means on (looked at on every call).
// Without a setting, the LED of the Linux virtual console on `console_fd`
// is read when that is a virtual console; otherwise it is off.
class ScrollLockSource {
 public:
  ScrollLockSource(std::optional<std::string> setting, int console_fd);

  // The keyboard shift-flag byte: kScrollLockFlag when on, else 0.
  std::uint8_t ShiftFlags() const;

 private:
  enum class Mode { kOff, kOn, kFlagFile, kConsoleLed };
  Mode mode_ = Mode::kOff;
  std::string path_;
  int console_fd_ = -1;
};

}  // namespace tiva
