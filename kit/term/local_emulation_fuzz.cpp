// Feeds arbitrary bytes through the AVATAR filter and the local ANSI
// interpreter, in write statements of a size the input chooses, and checks
// that the caller's output stays bounded and the screen state sane.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/term/term_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: terminal, status line on or off, insert mode, chunk size.
  const std::uint8_t options = data[0];
  tiva::TermDoor door;
  door.SetTerminal((options & 1) != 0 ? tiva::Terminal::kAvatar : tiva::Terminal::kAnsi);
  door.state.files.ExitInfo.SetStatusPage((options & 2) != 0 ? 10 : 1);
  door.state.output.InsertMode = (options & 4) != 0;
  const std::size_t chunk = ((options >> 3) & 31) + 1;

  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  for (std::size_t at = 0; at < input.size(); at += chunk) {
    door.pipeline.Write(input.substr(at, chunk));
  }

  // A byte can at most start a pattern repeated 255 times whose every byte
  // clears the screen (four bytes to the caller).
  if (door.test.serial.sent.size() > 1024 * input.size()) std::abort();
  const tiva::Screen& screen = door.test.screen;
  if (screen.Window() != tiva::TextWindow{}) std::abort();
  if (screen.CursorColumn() < 0 || screen.CursorColumn() >= tiva::kScreenColumns) std::abort();
  if (screen.CursorRow() < 0 || screen.CursorRow() >= tiva::kScreenRows) std::abort();
  if (door.state.output.LocalEmulation.repeating_pattern) std::abort();
  if (door.state.output.LocalEmulation.ansi_parser.ParamIndex() > tiva::kAnsiParamCount + 1) std::abort();
  return 0;
}
