// screen_renderer.h — turns the 80x25 cell screen into terminal output:
// only what changed since the last call, fitted to the terminal's size,
// characters as UTF-8 or CP437, colours as SGR.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"
#include "platform/terminal_charset.h"
#include "platform/terminal_layout.h"

namespace tiva {

// Keeps a copy of what the terminal shows and computes the bytes that bring
// it up to date. Cell bytes never reach the output as they are: each one is
// drawn as its code page 437 glyph, in UTF-8 or as a CP437 byte that no
// terminal takes for a control code (see AppendCellGlyph), so screen
// contents cannot smuggle escape sequences to the terminal. Pure: it does
// no I/O.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalCharset charset = TerminalCharset::kUtf8) : charset_(charset) {}

  // The bytes that make the terminal show `screen` as the layout places it:
  // everything (cleared first) on the first call and after Invalidate(),
  // otherwise only the changed cells; then the cursor placed and shown or
  // hidden (hidden while its cell is not shown). Empty when nothing changed.
  std::string Render(const Screen& screen);

  // Forgets what the terminal shows, so the next Render draws everything
  // (after another program has written to the terminal, for instance).
  void Invalidate() { valid_ = false; }

  // Fits the screen to a terminal of `size`; a different layout than before
  // makes the next Render draw everything.
  void SetTerminalSize(TerminalSize size);
  const TerminalLayout& Layout() const { return layout_; }

 private:
  void MoveTo(std::string& out, int column, int row);
  void SetAttr(std::string& out, std::uint8_t attr);
  void PlaceCursor(std::string& out, const Screen& screen);

  TerminalCharset charset_;
  TerminalLayout layout_;

  std::array<std::uint8_t, kScreenBytes> shown_{};
  bool valid_ = false;
  // Where the terminal's cursor is (terminal coordinates); unknown after the
  // last drawn column of a row is written, since terminals differ on what
  // happens to it at their right edge.
  bool position_known_ = false;
  int column_ = 0;
  int row_ = 0;
  int attr_ = -1;            // -1: not a PC attribute (the terminal's own colours)
  int cursor_visible_ = -1;  // -1 unknown, 0 hidden, 1 shown
};

// The SGR sequence that shows PC attribute `attr`: colours as ANSI 30-37 and
// 40-47, the intensity bit as the bright foreground 90-97, blink as 5.
std::string AttrToSgr(std::uint8_t attr);

// The bytes that hand a terminal that shows `screen` (placed by `layout`)
// back to the shell: colours reset, cursor shown, and the cursor on a new
// line below the last terminal row that shows anything.
std::string LeaveSequence(const Screen& screen, const TerminalLayout& layout = TerminalLayout());

}  // namespace tiva
