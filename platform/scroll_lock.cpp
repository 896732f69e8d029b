#include "platform/scroll_lock.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/keyboard.h"

namespace tiva {

namespace {

bool ReadConsoleLed(int fd, bool& on) {
  char leds = 0;
  if (fd < 0 || ioctl(fd, KDGETLED, &leds) != 0) return false;
  on = (leds & LED_SCR) != 0;
  return true;
}

// The words a sysop may use for a fixed setting, in any case; anything
// else names a flag file.
bool AnyOf(const std::string& value, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (EqualsIgnoringCase(value, word)) return true;
  }
  return false;
}

}  // namespace

ScrollLockSource::ScrollLockSource(std::optional<std::string> setting, int console_fd) : console_fd_(console_fd) {
  if (setting && !setting->empty()) {
    if (AnyOf(*setting, {"on", "1", "true", "yes"})) {
      mode_ = Mode::kOn;
    } else if (AnyOf(*setting, {"off", "0", "false", "no"})) {
      mode_ = Mode::kOff;
    } else {
      mode_ = Mode::kFlagFile;
      path_ = *setting;
    }
    return;
  }
  // Only a virtual console answers this; a pseudo-terminal or a serial line
  // refuses it, and then there is no Scroll Lock to be seen.
  bool on = false;
  mode_ = ReadConsoleLed(console_fd, on) ? Mode::kConsoleLed : Mode::kOff;
}

std::uint8_t ScrollLockSource::ShiftFlags() const {
  bool on = false;
  switch (mode_) {
    case Mode::kOff:
      break;
    case Mode::kOn:
      on = true;
      break;
    case Mode::kFlagFile: {
      struct stat st {};
      on = stat(path_.c_str(), &st) == 0;
      break;
    }
    case Mode::kConsoleLed:
      if (!ReadConsoleLed(console_fd_, on)) on = false;
      break;
  }
  return on ? kScrollLockFlag : 0;
}

}  // namespace tiva
