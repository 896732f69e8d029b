// terminal_session.h — the sysop's terminal while the console watches a
// door: raw, on its alternate screen with the cursor hidden, and given back
// on every way the program ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct termios;

namespace tiva::console {

struct TerminalSize {
  int columns = 0;  // 0 when the terminal does not say
  int rows = 0;
};

// Taking the terminal switches it to raw mode (no echo, no line editing, no
// signal or flow-control keys, no output processing), to its alternate
// screen, with the cursor hidden and automatic wrapping off (so that the
// bottom-right cell can be drawn without scrolling). Release() undoes it
// all; it also happens at exit() and on the fatal signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT), which then go on to end the program. Only one
// session exists at a time. Does not own the descriptors.
class TerminalSession {
 public:
  // Takes the terminal on `in_fd` (read) and `out_fd` (drawn on). Nothing,
  // with `error` set, when `in_fd` is not a terminal.
  static std::unique_ptr<TerminalSession> Take(int in_fd, int out_fd, std::string& error);

  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Gives the terminal back as it was found, on its normal screen.
  // Idempotent.
  void Release();
  // Takes it again after a Release (its settings read anew).
  void Retake();

  // Writes all of `bytes`; a terminal that has gone is written no more.
  void Write(std::string_view bytes);
  TerminalSize Size() const;
  int Input() const { return in_fd_; }

 private:
  TerminalSession(int in_fd, int out_fd);
  bool Enter();

  int in_fd_;
  int out_fd_;
  bool taken_ = false;
  std::unique_ptr<termios> saved_;
};

}  // namespace tiva::console
