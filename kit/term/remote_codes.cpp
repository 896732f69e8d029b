#include "kit/term/remote_codes.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/term/ansi_colour_map.h"
#include "kit/term/link.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

constexpr std::uint8_t kBlink = 0x80;
constexpr std::uint8_t kIntensity = 0x08;
constexpr std::uint8_t kForeground = 0x07;
constexpr std::uint8_t kBackground = 0x70;
// Clear the caller's screen even when the caller's own clear-screen flag
// is off. A kit setting; nothing in the program turns it off.
constexpr bool kAlwaysClear = true;

bool RemoteActive(const DoorState& state) { return state.DoorStarted && !state.link.RemoteOff; }
bool ColourTerminal(const DoorState& state) { return state.output.AnsiOn || state.output.AvatarOn; }
bool StatusLineShown(const DoorState& state) { return state.files.ExitInfo.StatusPage() < 10; }

void SendBytes(DoorState& state, std::initializer_list<char> bytes) {
  SendText(state, std::string_view(bytes.begin(), bytes.size()));
}

void SendAvatarColour(DoorState& state) {
  state.output.InsertMode = false;
  const std::uint8_t now = state.output.CurrentAttr;
  if ((now ^ state.output.RemoteAttr) == kBlink && (now & kBlink) != 0) {
    SendBytes(state, {kCtrlV, 2});
    return;
  }
  SendBytes(state, {kCtrlV, 1, static_cast<char>(now & ~kBlink)});
  if ((now & kBlink) != 0) SendBytes(state, {kCtrlV, 2});
}

void SendAnsiColour(DoorState& state) {
  const std::uint8_t now = state.output.CurrentAttr;
  const std::uint8_t before = state.output.RemoteAttr;
  const std::uint8_t changed = now ^ before;
  bool fg_changed = (changed & kForeground) != 0;
  bool bg_changed = (changed & kBackground) != 0;
  bool intensity_changed = (changed & kIntensity) != 0;
  bool blink_changed = (changed & kBlink) != 0;
  const int fg = AnsiColourMap[now & kForeground];
  const int bg = AnsiColourMap[(now & kBackground) >> 4];

  std::string params;
  // ANSI has no "intensity off" or "blink off" that every terminal knows,
  // so losing either means a reset and then restating what differs from
  // the reset colours.
  if ((intensity_changed && (now & kIntensity) == 0) || (blink_changed && (now & kBlink) == 0)) {
    params = "0;";
    fg_changed = fg != 7;
    bg_changed = bg != 0;
    intensity_changed = (now & kIntensity) != 0;
    blink_changed = (now & kBlink) != 0;
  }
  if (intensity_changed && (now & kIntensity) != 0) params += "1;";
  if (blink_changed && (now & kBlink) != 0) params += "5;";
  if (fg_changed) params += {'3', static_cast<char>('0' + fg), ';'};
  if (bg_changed) params += {'4', static_cast<char>('0' + bg), ';'};
  if (!params.empty()) params.pop_back();
  SendText(state, "\x1b[" + params + "m");
}

void SendColourIfActive(DoorState& state) {
  if (RemoteActive(state) && ColourTerminal(state)) SendColour(state);
}

void SendAvatarMove(DoorState& state, int column, int row, int from_column, int from_row) {
  state.output.InsertMode = false;
  if (column == from_column && row == from_row + 1) {
    SendBytes(state, {kCtrlV, 4});
  } else if (column == from_column && row == from_row - 1) {
    SendBytes(state, {kCtrlV, 3});
  } else if (row == from_row && column == from_column + 1) {
    SendBytes(state, {kCtrlV, 6});
  } else if (row == from_row && column == from_column - 1) {
    SendBytes(state, {kCtrlV, 5});
  } else {
    SendBytes(state, {kCtrlV, 8, static_cast<char>(row), static_cast<char>(column)});
  }
}

std::string Decimal(int n) { return NumberToText(n).str(); }

void SendAnsiMove(DoorState& state, int column, int row, int from_column, int from_row) {
  std::string best = "\x1b[" + Decimal(row) + ";" + Decimal(column) + "H";
  // Later candidates must be strictly shorter to win.
  const auto offer = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (column == 1) offer("\x1b[" + Decimal(row) + "H");
  if (row == 1) offer("\x1b[;" + Decimal(column) + "H");
  if (column == 1 && row == 1) offer("\x1b[H");
  if (column == from_column) {
    if (row < from_row) offer("\x1b[" + Decimal(from_row - row) + "A");
    if (row > from_row) offer("\x1b[" + Decimal(row - from_row) + "B");
  }
  if (row == from_row) {
    if (column < from_column) offer("\x1b[" + Decimal(from_column - column) + "D");
    if (column > from_column) offer("\x1b[" + Decimal(column - from_column) + "C");
  }
  SendText(state, best);
}

// Writes `text` `count` times, one write statement each, so the keys are
// polled between them as after every write.
void WriteRepeated(DoorState& state, std::string_view text, int count) {
  for (int i = 0; i < count; ++i) Write(state, text);
}

// A plain terminal only moves by printing. The counts are worked out once
// from where the cursor is: with output stopped the cursor never moves, so
// a loop that waited for it would never end.
void PlainMove(DoorState& state, int column, int row, int from_column, int from_row) {
  const int line_ends = std::max(0, row - from_row);
  const int start_column = line_ends > 0 ? 1 : from_column;
  WriteRepeated(state, "\r\n", line_ends);
  WriteRepeated(state, " ", std::max(0, column - start_column));
  WriteRepeated(state, "\b", std::max(0, start_column - column));
}

}  // namespace

void SendColour(DoorState& state) {
  if (state.output.RemoteAttr == state.output.CurrentAttr) return;
  if (state.output.AvatarOn) {
    SendAvatarColour(state);
  } else if (state.output.AnsiOn) {
    SendAnsiColour(state);
  }
  if (ColourTerminal(state)) state.output.RemoteAttr = state.output.CurrentAttr;
}

void SetForeground(DoorState& state, std::uint8_t colour) {
  std::uint8_t attr = (state.output.CurrentAttr & kBackground) | (colour & 0x0F);
  if (colour >= 16) attr |= kBlink;
  state.output.CurrentAttr = attr;
  SendColourIfActive(state);
}

void SetBackground(DoorState& state, std::uint8_t colour) {
  state.output.CurrentAttr = static_cast<std::uint8_t>((state.output.CurrentAttr & 0x8F) | ((colour & 7) << 4));
  SendColourIfActive(state);
}

void LowIntensity(DoorState& state) {
  state.output.CurrentAttr &= static_cast<std::uint8_t>(~kIntensity);
  SendColourIfActive(state);
}

void HighIntensity(DoorState& state) {
  state.output.CurrentAttr |= kIntensity;
  SendColourIfActive(state);
}

void MoveCursor(DoorState& state, std::uint8_t column, std::uint8_t row) {
  Screen& screen = *state.platform.screen;
  // There is no column or row 0; a plain terminal could never back up to it.
  int to_column = std::max<int>(column, 1);
  int to_row = std::max<int>(row, 1);
  if (!RemoteActive(state)) {
    screen.GotoXY(to_column, to_row);
    return;
  }
  to_column = std::min(to_column, kScreenColumns);
  to_row = std::min(to_row, StatusLineShown(state) ? kScreenRows - 2 : kScreenRows);
  const int from_column = screen.WhereX();
  const int from_row = screen.WhereY();
  if (to_column == from_column && to_row == from_row) return;

  if (state.output.AvatarOn) {
    SendAvatarMove(state, to_column, to_row, from_column, from_row);
  } else if (state.output.AnsiOn) {
    SendAnsiMove(state, to_column, to_row, from_column, from_row);
  } else {
    PlainMove(state, to_column, to_row, from_column, from_row);
    return;
  }
  screen.GotoXY(to_column, to_row);
}

void ClearScreen(DoorState& state) {
  Screen& screen = *state.platform.screen;
  if (!RemoteActive(state)) {
    screen.ClearWindow(state.output.CurrentAttr);
    return;
  }
  Write(state, {});
  const bool caller_wants_clear = (state.files.ExitInfo.UserAttr() & user_attr::kClearScreen) != 0;
  if (kAlwaysClear || (ColourTerminal(state) && caller_wants_clear)) {
    // The colon completes a half-read backtick code in the expander;
    // otherwise it is shown and rubbed out again at once.
    Write(state, ":\b \b");
    state.output.CurrentAttr = kClearedAttr;
    state.output.RemoteAttr = kClearedAttr;
    screen.ClearWindow(kClearedAttr);
    if (state.output.AnsiOn && !state.output.AvatarOn) {
      SendText(state, "\x1b[0;36m\x1b[2J\x1b[H");
    } else {
      state.output.InsertMode = false;
      SendBytes(state, {kCtrlV, 1, static_cast<char>(kClearedAttr), kFf});
    }
  }
  // Whether or not the caller's screen was cleared, what other nodes left
  // for this one is shown now.
  if (state.hooks.term.ShowNodeMessages) state.hooks.term.ShowNodeMessages();
}

void ClearToEol(DoorState& state) {
  Screen& screen = *state.platform.screen;
  screen.ClearToEndOfLine(state.output.CurrentAttr);
  if (!RemoteActive(state)) return;
  if (state.output.AvatarOn) {
    state.output.InsertMode = false;
    SendBytes(state, {kCtrlV, 7});
  } else if (state.output.AnsiOn) {
    SendText(state, "\x1b[K");
  } else {
    // Spaces up to column 80 only, so the line does not wrap; counted once
    // for the same reason as PlainMove.
    WriteRepeated(state, " ", std::max(0, kScreenColumns - screen.WhereX()));
  }
}

void RepeatOut(DoorState& state, char ch, std::uint8_t count) {
  if (state.output.AvatarOn && count >= 3) {
    const char code[] = {kCtrlY, ch, static_cast<char>(count)};
    Write(state, std::string_view(code, sizeof code));
    return;
  }
  WriteRepeated(state, std::string_view(&ch, 1), count);
}

std::uint8_t CursorColumn(const DoorState& state) { return static_cast<std::uint8_t>(state.platform.screen->WhereX()); }

std::uint8_t CursorRow(const DoorState& state) { return static_cast<std::uint8_t>(state.platform.screen->WhereY()); }

}  // namespace tiva
