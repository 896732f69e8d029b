#include "kit/call/status_line.h"

#include <algorithm>

#include "kit/call/status_pages.h"
#include "kit/term/write_direct.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Light grey on black: what the two rows are cleared to when the status
// line goes off.
constexpr std::uint8_t kStatusOffAttr = 0x07;
constexpr std::uint8_t kBlink = 0x80;

void DrawLines(DoorState& state, const StatusLines& lines) {
  WriteDirect(state, 0, kStatusRow1, PadRightSpaces(lines.line1, kStatusLineWidth));
  WriteDirect(state, 0, kStatusRow2, PadRightSpaces(lines.line2, kStatusLineWidth));
}

// The door's window gives up the two bottom rows while the status line is
// shown; the cursor keeps its column and is pulled up into the window.
void FitWindow(DoorState& state, std::uint8_t page) {
  Screen& screen = *state.platform.screen;
  // Screen positions, which the window's own (1-based, from row 1)
  // coordinates are too.
  const int x = screen.CursorColumn() + 1;
  int y = screen.CursorRow() + 1;
  if (page == kStatusLineOff) {
    screen.SetWindow({1, 1, kScreenColumns, kScreenRows});
  } else {
    screen.SetWindow({1, 1, kScreenColumns, kWindowBottomWithStatus});
    y = std::min<int>(y, kWindowBottomWithStatus);
  }
  screen.GotoXY(x, y);
}

}  // namespace

std::uint8_t StatusAttr(const DoorState& state) {
  return static_cast<std::uint8_t>(state.files.ConfigRa.StatusFore() + 16 * state.files.ConfigRa.StatusBack());
}

std::uint8_t ChatMarkAttr(const DoorState& state) {
  return static_cast<std::uint8_t>(state.files.ConfigRa.ChatMarkFore() + 16 * state.files.ConfigRa.ChatMarkBack() +
                                   kBlink);
}

void ShowStatusPage(DoorState& state, std::uint8_t page) {
  const std::uint8_t current = state.files.ExitInfo.StatusPage();
  // Only an unforced number is compared: a drop file may record anything,
  // the forced number of the page asked for too.
  if (page > kForceRedraw) {
    page = static_cast<std::uint8_t>(page - kForceRedraw);
  } else if (page == current) {
    return;
  }
  if (page == 0 || page > kStatusLineOff) return;
  const std::optional<StatusLines> lines = StatusPageText(state, page);
  if (!lines) return;

  const std::uint8_t saved_attr = state.output.CurrentAttr;
  state.output.CurrentAttr = page == kStatusLineOff ? kStatusOffAttr : StatusAttr(state);
  // Rows already cleared need no second clearing.
  if (page != kStatusLineOff || current != kStatusLineOff) DrawLines(state, *lines);
  if (page == 1 && state.files.ExitInfo.WantsChat() != 0) {
    state.output.CurrentAttr = ChatMarkAttr(state);
    WriteDirect(state, kWantsChatColumn, kStatusRow2, kWantsChatLabel);
  }
  state.output.CurrentAttr = saved_attr;

  FitWindow(state, page);
  state.files.ExitInfo.SetStatusPage(page);
}

void RedrawStatusPage(DoorState& state) {
  const std::uint8_t current = state.files.ExitInfo.StatusPage();
  // A drop file may hold anything here; 0 plus 10 would switch the status
  // line off and 250 plus 10 would wrap round to page 4.
  if (current == 0 || current > kStatusLineOff) return;
  ShowStatusPage(state, static_cast<std::uint8_t>(current + kForceRedraw));
}

void ShowStatusNotice(DoorState& state, std::string_view text) {
  Screen& screen = *state.platform.screen;
  const std::uint8_t attr = StatusAttr(state);
  for (int column = 0; column < kScreenColumns; ++column) {
    const std::size_t at = static_cast<std::size_t>(column);
    const auto ch = static_cast<std::uint8_t>(at < text.size() ? text[at] : ' ');
    screen.PutCell(column, kStatusRow2, ch, attr);
  }
  state.platform.console->Present(screen);
}

}  // namespace tiva
