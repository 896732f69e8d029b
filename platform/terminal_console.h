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
#include "platform/terminal_charset.h"
#include "platform/terminal_layout.h"

struct termios;

namespace tiva {

// Whether closing the console closes its descriptor too.
enum class FdOwnership { kBorrowed, kOwned };

// Draws on the terminal on `fd` in its normal screen, so the last screen
// stays visible after the door. Constructing it takes the terminal: raw
// mode (no echo, no line editing, no signal keys, no output processing)
// and reads that never wait. Restore() gives it back; a later Present()
// takes it again and redraws everything. HandOver() and TakeBack() lend it
// to a program run in between, keeping the settings found at start.
// The terminal is also given back at exit() and on fatal signals (SIGINT,
// SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), which then go on to
// end the program as they would have. A descriptor that is not a terminal
// is only written to.
class TerminalConsole : public Console {
 public:
  TerminalConsole(int fd, FdOwnership ownership, TerminalCharset charset = TerminalCharset::kUtf8);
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
  // The descriptor itself when it is a terminal, else -1 (the screen is
  // still drawn and left as Restore leaves it).
  int HandOver(const Screen& screen) override;
  // The foreground is taken back only when the door had it at the
  // hand-over and the terminal is the door's controlling terminal.
  void TakeBack() override;

  // The terminal, for reading keys and the Scroll Lock LED.
  int Descriptor() const { return fd_; }
  bool HasTerminal() const override { return fd_ >= 0 && is_terminal_; }
  // What to tell the sysop at start about the terminal's size (see
  // SmallTerminalNotice).
  std::optional<std::string> StartNotice() const { return SmallTerminalNotice(start_size_); }

 private:
  // Whether taking the terminal reads its settings afresh (after the door
  // gave it back for good) or keeps those found at start (after a
  // program it was lent to, which may have left them in any state).
  enum class FoundSettings { kReadAgain, kKeep };
  void Take(FoundSettings found);
  void FollowTerminalSize();
  void WriteAll(std::string_view bytes);

  int fd_;
  FdOwnership ownership_;
  bool is_terminal_ = false;
  bool taken_ = false;
  bool handed_over_ = false;
  bool had_foreground_ = false;     // at the hand-over
  std::unique_ptr<termios> saved_;  // the settings found when taken
  TerminalSize start_size_;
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
  int HandOver(const Screen&) override { return -1; }
  void TakeBack() override {}
  bool HasTerminal() const override { return false; }
};

}  // namespace tiva
