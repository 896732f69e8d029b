// caller_terminal_mode.h — the caller's link when it is a terminal (a
// pseudo-terminal a BBS runs doors on): raw while the door has it, and as
// it was afterwards.
#pragma once

#include <termios.h>

namespace tiva {

class CallerTerminalMode {
 public:
  CallerTerminalMode() = default;
  ~CallerTerminalMode() { Restore(); }
  CallerTerminalMode(const CallerTerminalMode&) = delete;
  CallerTerminalMode& operator=(const CallerTerminalMode&) = delete;

  // When `fd` is a terminal: keeps its settings and makes it raw (no echo,
  // no line buffering, no CR/LF translation either way, no signal
  // characters, 8-bit). Anything else is left alone.
  void Enter(int fd);
  // Puts the kept settings back once what was sent has gone out; nothing
  // when Enter changed nothing.
  void Restore();

 private:
  int fd_ = -1;
  termios saved_{};
};

}  // namespace tiva
