// fake_console.h — a sysop terminal for tests that only counts what it is asked.
#pragma once

#include "platform/console.h"

namespace tiva {

class FakeConsole : public Console {
 public:
  void Present(const Screen&) override { ++presents; }
  void Restore() override { ++restores; }
  void Beep() override { ++beeps; }

  int presents = 0;
  int restores = 0;
  int beeps = 0;
};

}  // namespace tiva
