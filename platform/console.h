// console.h — the sysop's terminal, which shows the local screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace tiva {

class Console {
 public:
  virtual ~Console() = default;
  // Brings the terminal up to date with the screen (changed cells only).
  virtual void Present(const Screen& screen) = 0;
  // Gives the terminal back as it was found. Safe to call more than once.
  virtual void Restore() = 0;
  // Sounds the bell once.
  virtual void Beep() = 0;
};

}  // namespace tiva
