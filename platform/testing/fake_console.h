// fake_console.h — a sysop terminal for tests that only counts what it is asked.
#pragma once

#include "platform/console.h"

namespace tiva {

class FakeConsole : public Console {
 public:
  void Present(const Screen&) override { ++presents; }
  void Restore() override { ++restores; }
  void Beep() override { ++beeps; }
  // Answers with `terminal` and notes that the terminal is lent.
  int HandOver(const Screen&) override {
    ++hand_overs;
    handed_over = true;
    return terminal;
  }
  void TakeBack() override {
    ++take_backs;
    handed_over = false;
  }

  int presents = 0;
  int restores = 0;
  int beeps = 0;
  int hand_overs = 0;
  int take_backs = 0;
  bool HasTerminal() const override { return has_terminal; }
  bool handed_over = false;  // between a HandOver and its TakeBack
  bool has_terminal = true;  // what HasTerminal answers
  int terminal = -1;         // what HandOver answers
};

}  // namespace tiva
