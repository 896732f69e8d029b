// terminal_keyboard.h — the sysop's keyboard as the keys typed on the
// sysop's terminal, in PC key codes.
#pragma once

#include <vector>

#include "platform/key_reader.h"
#include "platform/keyboard.h"
#include "platform/scroll_lock.h"

namespace tiva {

// Reads the terminal on `fd` (not owned; -1: a keyboard that never has a
// key) without blocking. Expects the terminal in raw mode, as
// TerminalConsole leaves it. Shift flags come from `scroll_lock`, which must
// outlive the keyboard.
class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(int fd, const ScrollLockSource& scroll_lock, MillisecondClock clock = MonotonicMilliseconds);

  bool KeyWaiting() override { return reader_.KeyWaiting(); }
  Key ReadKey() override { return reader_.ReadKey(); }
  std::uint8_t ShiftFlags() override { return scroll_lock_.ShiftFlags(); }
  void AddWakeDescriptors(std::vector<int>& fds) override { reader_.AddWakeDescriptors(fds); }
  int MillisecondsToHeldKey() override { return reader_.MillisecondsToHeldKey(); }

 private:
  KeyReader reader_;
  const ScrollLockSource& scroll_lock_;
};

}  // namespace tiva
