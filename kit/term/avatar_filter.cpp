#include "kit/term/avatar_filter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/term/link.h"
#include "kit/term/local_ansi.h"
#include "kit/term/remote_codes.h"
#include "kit/util/byte_scan.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

constexpr std::uint8_t kRepeatPatternCommand = 25;

// The characters that start an AVATAR code.
constexpr std::array<bool, 256> kStartsAvatarCode = [] {
  std::array<bool, 256> starts{};
  starts[kFf] = starts[kCtrlV] = starts[kCtrlY] = true;
  return starts;
}();

enum class CodeStatus : std::uint8_t { kIncomplete, kComplete, kNotACode };

// Length of each Ctrl-V code by its command byte (1 to 14); the repeat
// pattern (25) is the one whose length comes from the code itself.
constexpr std::uint8_t kCtrlVCodeLength[15] = {0, 3, 2, 2, 2, 2, 2, 2, 4, 2, 7, 7, 5, 6, 2};

CodeStatus StatusOfCode(const LocalEmulationState& emulation) {
  const AvatarCode& seq = emulation.AvatarSeq;
  switch (seq[0]) {
    case kFf:
      return CodeStatus::kComplete;
    case kCtrlY:
      return seq.size() == 3 ? CodeStatus::kComplete : CodeStatus::kIncomplete;
    default:
      break;
  }
  if (seq.size() < 2) return CodeStatus::kIncomplete;
  const std::uint8_t command = seq[1];
  if (command == kRepeatPatternCommand) {
    // A pattern that is itself being repeated could otherwise nest repeats
    // and multiply the output without bound.
    if (emulation.repeating_pattern) return CodeStatus::kNotACode;
    if (seq.size() < 3) return CodeStatus::kIncomplete;
    return seq.size() == std::size_t{seq[2]} + 4 ? CodeStatus::kComplete : CodeStatus::kIncomplete;
  }
  if (command < 1 || command > 14) return CodeStatus::kNotACode;
  return seq.size() == kCtrlVCodeLength[command] ? CodeStatus::kComplete : CodeStatus::kIncomplete;
}

// Ends insert mode except for the codes that leave it as it is.
void CarryOut(DoorState& state, const AvatarCode& code) {
  Screen& screen = *state.platform.screen;
  if (code[0] == kFf) {
    const char colour[] = {kCtrlV, 1, static_cast<char>(kClearedAttr)};
    SendText(state, std::string_view(colour, sizeof colour));
    state.output.RemoteAttr = kClearedAttr;
    state.output.CurrentAttr = kClearedAttr;
    screen.ClearWindow(kClearedAttr);
    state.output.InsertMode = false;
    return;
  }
  if (code[0] == kCtrlY) {
    WriteSaved(state, RepeatChar(static_cast<char>(code[1]), code[2]));
    return;
  }
  const std::uint8_t command = code[1];
  if (command == kRepeatPatternCommand) {
    RepeatPattern(state, code);
    return;
  }
  if (command == 9) {
    state.output.InsertMode = true;
    return;
  }
  state.output.InsertMode = false;
  const int x = screen.WhereX();
  const int y = screen.WhereY();
  switch (command) {
    case 1:
      state.output.CurrentAttr = code[2] & 0x7F;
      state.output.RemoteAttr = state.output.CurrentAttr;
      break;
    case 2:
      state.output.CurrentAttr |= 0x80;
      state.output.RemoteAttr = state.output.CurrentAttr;
      break;
    case 3:
      screen.GotoXY(x, y - 1);
      break;
    case 4:
      screen.GotoXY(x, y + 1);
      break;
    case 5:
      screen.GotoXY(x - 1, y);
      break;
    case 6:
      screen.GotoXY(x + 1, y);
      break;
    case 7:
      screen.ClearToEndOfLine(state.output.CurrentAttr);
      break;
    case 8:
      screen.GotoXY(code[3], code[2]);
      break;
    case 10:
      ScrollArea(state, code, ScrollDirection::kUp);
      break;
    case 11:
      ScrollArea(state, code, ScrollDirection::kDown);
      break;
    case 12:
      ClearArea(state, code);
      break;
    case 13:
      FillArea(state, code);
      break;
    case 14:
      DeleteCell(state);
      break;
    default:
      break;
  }
}

// The last row the area operations may reach: the status line keeps
// rows 24 and 25 unless page 10 has switched it off.
int LastAreaRow(const DoorState& state) {
  return state.files.ExitInfo.StatusPage() == 10 ? kScreenRows : kScreenRows - 2;
}

// Fills rows `rows` by `columns` from the cursor; `rows` and `columns`
// arrive already cut and may be zero or negative.
void FillCells(DoorState& state, std::uint8_t ch, int rows, int columns) {
  Screen& screen = *state.platform.screen;
  const int x = screen.WhereX();
  const int y = screen.WhereY();
  const int last_row = std::min(y + rows - 1, kScreenRows);
  const int last_column = std::min(x + columns - 1, kScreenColumns);
  for (int row = y; row <= last_row; ++row) {
    for (int column = x; column <= last_column; ++column) {
      screen.PutCell(column - 1, row - 1, ch, state.output.RemoteAttr);
    }
  }
}

void FillFromCursor(DoorState& state, std::uint8_t attr, std::uint8_t ch, int rows, int columns) {
  state.output.RemoteAttr = attr;
  state.output.CurrentAttr = attr;
  const Screen& screen = *state.platform.screen;
  const int x = screen.WhereX();
  const int y = screen.WhereY();
  // An area running past the edge is cut one short of it (column 79, row
  // 24 or 22), while one that fits exactly still reaches the edge.
  if (x + columns > kScreenColumns + 1) columns = kScreenColumns - x;
  const int last_row = LastAreaRow(state);
  if (y + rows > last_row + 1) rows = last_row - y;
  FillCells(state, ch, rows, columns);
}

}  // namespace

bool AvatarPassesOn(const DoorState& state, std::uint8_t ch) {
  return state.output.LocalEmulation.AvatarSeq.empty() && ch != kFf && ch != kCtrlV && ch != kCtrlY;
}

std::size_t AvatarPlainRun(const DoorState& state, std::string_view text) {
  if (!state.output.LocalEmulation.AvatarSeq.empty()) return 0;
  static const ByteSet starts(kStartsAvatarCode);
  return starts.FindIn(text);
}

Text<> AvatarFilter(DoorState& state, std::uint8_t ch) {
  LocalEmulationState& emulation = state.output.LocalEmulation;
  AvatarCode& seq = emulation.AvatarSeq;
  if (AvatarPassesOn(state, ch)) return Text<>(std::string_view(reinterpret_cast<const char*>(&ch), 1));
  // Every code is complete at kAvatarCodeMax bytes at the latest, so there
  // is always room for the next byte here.
  seq.Append(ch);
  switch (StatusOfCode(emulation)) {
    case CodeStatus::kIncomplete:
      return {};
    case CodeStatus::kNotACode: {
      Text<> text(seq.view());
      seq.clear();
      return text;
    }
    case CodeStatus::kComplete:
      break;
  }
  // Taken out before it is carried out: a repeated pattern comes back
  // through this filter and starts codes of its own.
  const AvatarCode code = seq;
  seq.clear();
  CarryOut(state, code);
  if (!(code[0] == kCtrlV && code[1] == kRepeatPatternCommand)) SendText(state, code.view());
  return {};
}

void InsertCell(DoorState& state) {
  Screen& screen = *state.platform.screen;
  const int column = screen.WhereX() - 1;
  const int row = screen.WhereY() - 1;
  if (row < 0 || row >= kScreenRows || column < 0) return;
  for (int c = kScreenColumns - 1; c > column; --c) {
    screen.PutCell(c, row, screen.CharAt(c - 1, row), screen.AttrAt(c - 1, row));
  }
}

void DeleteCell(DoorState& state) {
  Screen& screen = *state.platform.screen;
  const int column = screen.WhereX() - 1;
  const int row = screen.WhereY() - 1;
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
  for (int c = column; c < kScreenColumns - 1; ++c) {
    screen.PutCell(c, row, screen.CharAt(c + 1, row), screen.AttrAt(c + 1, row));
  }
  screen.PutCell(kScreenColumns - 1, row, ' ', state.output.RemoteAttr);
}

void ScrollArea(DoorState& state, const AvatarCode& code, ScrollDirection direction) {
  Screen& screen = *state.platform.screen;
  const int lines = code[2];
  const int last_row = LastAreaRow(state);
  const int top = std::min(std::max<int>(code[3], 1), last_row);
  const int left = std::min(std::max<int>(code[4], 1), kScreenColumns);
  const int bottom = std::min(std::max<int>(code[5], 1), last_row);
  const int right = std::min(std::max<int>(code[6], 1), kScreenColumns);
  if (top > bottom || left > right) return;

  const TextWindow saved_window = screen.Window();
  const int saved_x = screen.WhereX();
  const int saved_y = screen.WhereY();
  screen.SetWindow({left, top, right, bottom});
  if (lines == 0) screen.ClearWindow(state.output.CurrentAttr);
  const int height = bottom - top + 1;
  screen.GotoXY(1, direction == ScrollDirection::kUp ? height : 1);
  // Past the area's height every further line only scrolls blanks.
  for (int i = std::min(lines, height); i > 0; --i) {
    if (direction == ScrollDirection::kUp) {
      WriteSaved(state, "\r\n");
    } else {
      screen.InsertLine(state.output.CurrentAttr);
    }
  }
  screen.SetWindow(saved_window);
  screen.GotoXY(saved_x, saved_y);
}

void FillArea(DoorState& state, const AvatarCode& code) { FillFromCursor(state, code[2], code[3], code[4], code[5]); }

void ClearArea(DoorState& state, const AvatarCode& code) {
  FillFromCursor(state, code[2] & 0x7F, ' ', code[3], code[4]);
}

void RepeatPattern(DoorState& state, const AvatarCode& code) {
  const std::size_t length = code[2];
  const Text<> pattern(code.view().substr(3, length));
  const int count = code[3 + length];
  if (pattern.empty()) return;
  LocalEmulationState& emulation = state.output.LocalEmulation;
  const bool was_repeating = emulation.repeating_pattern;
  emulation.repeating_pattern = true;
  for (int i = 0; i < count; ++i) Write(state, pattern.view());
  emulation.repeating_pattern = was_repeating;
}

}  // namespace tiva
