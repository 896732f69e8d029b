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
  // Lends the terminal to a program run in the door's place: `screen` is
  // drawn, then the terminal is put back in the settings found at start,
  // with colours reset, the cursor shown and below what the screen shows.
  // Returns the descriptor the program is to have as its standard input,
  // output and error; -1 when there is no sysop terminal to lend.
  virtual int HandOver(const Screen& screen) = 0;
  // Takes the terminal back after the program: the foreground again when
  // the program left another process group there, the door's own settings
  // again, and what was drawn forgotten, so the next Present redraws every
  // cell. Nothing when the terminal is not handed over.
  virtual void TakeBack() = 0;
  // True when there is a sysop terminal that HandOver can lend (false for
  // a door drawing nowhere, TIVA_CONSOLE=none).
  virtual bool HasTerminal() const { return true; }
};

}  // namespace tiva
