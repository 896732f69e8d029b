#include "kit/term/screen_save.h"

#include <algorithm>
#include <utility>

#include "platform/screen.h"

namespace tiva {

namespace {

// A program run on the local screen starts on light grey on black.
constexpr std::uint8_t kProgramAttr = 0x07;
// Once a block has passed FitsScreen, only 80 by 25 can reach this sum of 105; 79 by 25 gives 104.
constexpr std::uint8_t kWholeScreenSpan = kScreenColumns + kScreenRows;

// How many of `length` cells from 1-based `start` fit before `limit`.
std::uint8_t FittingLength(std::uint8_t start, std::uint8_t length, int limit) {
  // Start 75 with length 10 and limit 80 leaves 80 - 75 + 1 = 6 cells.
  if (start < 1 || start > limit) return 0;
  return static_cast<std::uint8_t>(std::min<int>(length, limit - start + 1));
}

bool FitsScreen(const ScreenBlock& block) {
  // Must come first, since Width and the other accessors index the header without a check.
  if (block.bytes.size() < kScreenBlockHeader) return false;
  const std::size_t cells = std::size_t{block.Width()} * block.Height() * 2;
  if (block.bytes.size() != kScreenBlockHeader + cells) return false;
  // A block without cells is accepted wherever it starts, so its cursor and colour can still be
  // restored.
  if (cells == 0) return true;
  return FittingLength(block.Left(), block.Width(), kScreenColumns) == block.Width() &&
         FittingLength(block.Top(), block.Height(), kScreenRows) == block.Height();
}

}  // namespace

ScreenBlock SaveScreen(DoorState& state, std::uint8_t left, std::uint8_t top, std::uint8_t width, std::uint8_t height) {
  width = FittingLength(left, width, kScreenColumns);
  height = FittingLength(top, height, kScreenRows);
  // An empty region keeps no cells whatever its other side says.
  if (width == 0 || height == 0) width = height = 0;
  const Screen& screen = *state.platform.screen;
  ScreenBlock block;
  block.bytes.reserve(kScreenBlockHeader + std::size_t{width} * height * 2);
  block.bytes = {left,
                 top,
                 static_cast<std::uint8_t>(screen.WhereX()),
                 static_cast<std::uint8_t>(screen.WhereY()),
                 width,
                 height,
                 state.output.RemoteAttr,
                 state.files.ExitInfo.StatusPage()};
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      block.bytes.push_back(screen.CharAt(left - 1 + c, top - 1 + r));
      block.bytes.push_back(screen.AttrAt(left - 1 + c, top - 1 + r));
    }
  }
  return block;
}

bool RestoreScreen(DoorState& state, ScreenBlock&& block) {
  const ScreenBlock owned = std::move(block);
  if (!FitsScreen(owned)) return false;
  Screen& screen = *state.platform.screen;
  screen.GotoXY(owned.CursorColumn(), owned.CursorRow());
  state.output.CurrentAttr = owned.Attr();
  state.output.RemoteAttr = owned.Attr();
  std::size_t at = kScreenBlockHeader;
  for (int r = 0; r < owned.Height(); ++r) {
    for (int c = 0; c < owned.Width(); ++c, at += 2) {
      screen.PutCell(owned.Left() - 1 + c, owned.Top() - 1 + r, owned.bytes[at], owned.bytes[at + 1]);
    }
  }
  const bool whole_screen = owned.Width() + owned.Height() == kWholeScreenSpan;
  if (whole_screen && state.hooks.term.ShowStatusPage) {
    state.hooks.term.ShowStatusPage(static_cast<std::uint8_t>(owned.StatusPage() + 10));
  }
  return true;
}

void ClearLocalScreen(DoorState& state) {
  state.platform.screen->ClearWindow(kProgramAttr);
  state.platform.console->Present(*state.platform.screen);
}

}  // namespace tiva
