// terminal_console.h — the sysop's terminal as the local screen: raw mode
// while the door runs, the screen drawn through ScreenRenderer, and the
// terminal given back on every way the program can end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/screen_renderer.h"

struct termios;

namespace tiva {

// Whether closing the console closes its descriptor too.
enum class FdOwnership { kBorrowed, kOwned };

// Draws on the terminal on `fd` in its normal screen, so the last screen
// stays visible after the door. Constructing it takes the terminal: raw
// mode (no echo, no line editing, no signal keys, no output processing)
// and reads that never wait. Restore() gives it back; a later Present()
// takes it again and redraws everything (after a program run in between).
// The terminal is also given back at exit() and on fatal signals (SIGINT,
// SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), which then go on to
// end the program as they would have. A descriptor that is not a terminal
// is only written to.
class TerminalConsole : public Console {
 public:
  TerminalConsole(int fd, FdOwnership ownership);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Draws what changed; does nothing when the screen's change count is the
  // one last drawn.
  void Present(const Screen& screen) override;
  // Puts the terminal's settings back, resets colours, shows the cursor and
  // leaves it on a new line below the screen's last used row. Idempotent.
  void Restore() override;
  void Beep() override;

  // The terminal, for reading keys and the Scroll Lock LED.
  int Descriptor() const { return fd_; }

 private:
  void Take();
  void WriteAll(std::string_view bytes);

  int fd_;
  FdOwnership ownership_;
  bool is_terminal_ = false;
  bool taken_ = false;
  std::unique_ptr<termios> saved_;  // the settings found when taken
  ScreenRenderer renderer_;
  std::optional<std::uint64_t> drawn_changes_;
  std::string leave_;  // what Restore writes; empty until something is drawn
};

// A console that draws nowhere (TIVA_CONSOLE=none, or no terminal at all).
class NullConsole : public Console {
 public:
  void Present(const Screen&) override {}
  void Restore() override {}
  void Beep() override {}
};

}  // namespace tiva
