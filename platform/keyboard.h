// keyboard.h — the sysop's local keyboard, in PC key codes.
#pragma once

#include <cstdint>
#include <vector>

namespace tiva {

// One keystroke as the PC keyboard reports it: a character, or for an
// extended key (cursor, function, Alt keys) character 0 and the scan code.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool Extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

// Bit of the keyboard shift-flag byte that is set while Scroll Lock is on.
inline constexpr std::uint8_t kScrollLockFlag = 0x10;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key can be read now. Never blocks.
  virtual bool KeyWaiting() = 0;
  // The next key; only meaningful after KeyWaiting() returned true.
  virtual Key ReadKey() = 0;
  // The shift-flag byte (Scroll Lock is kScrollLockFlag).
  virtual std::uint8_t ShiftFlags() = 0;
  // Descriptors whose readiness means a key may have arrived.
  virtual void AddWakeDescriptors(std::vector<int>& fds) = 0;
  // Milliseconds until a key held back now becomes one by itself (an ESC
  // that nothing followed is the Escape key once its wait is over), so a
  // sleep ends then; -1 when nothing is held back.
  virtual int MillisecondsToHeldKey() { return -1; }
  // True when no key can ever come again (a scripted file read to its
  // end), so a wait for the sysop's keys must give up.
  virtual bool Exhausted() { return false; }
};

}  // namespace tiva
