#include "kit/term/local_ansi.h"

#include <algorithm>
#include <array>
#include <span>

#include "kit/term/ansi_colour_map.h"
#include "kit/term/avatar_filter.h"
#include "kit/term/local_console.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

enum class Action : std::uint8_t { kPrint, kEscape, kClearParams, kDigit, kNextParam, kDispatch };

struct Transition {
  std::uint8_t lo, hi;
  AnsiState next;
  Action act;
};

// First matching row wins. Escape inside a sequence starts over without
// clearing the parameters; only "[" clears them, so a final right after
// Escape reuses the last sequence's numbers.
constexpr Transition kGround[] = {
    {kEscape, kEscape, AnsiState::kEscape, Action::kEscape},
    {0x00, 0xFF, AnsiState::kGround, Action::kPrint},
};
constexpr Transition kInSequence[] = {
    {kEscape, kEscape, AnsiState::kEscape, Action::kEscape}, {'[', '[', AnsiState::kEscape, Action::kClearParams},
    {'0', '9', AnsiState::kEscape, Action::kDigit},          {';', ';', AnsiState::kEscape, Action::kNextParam},
    {0x00, 0xFF, AnsiState::kGround, Action::kDispatch},
};

// The rows above spread out over every byte, once, before the program
// runs: a byte's transition is then one index, not a search per byte.
using ByteTable = std::array<Transition, 256>;

constexpr ByteTable Spread(std::span<const Transition> rows) {
  ByteTable table{};
  for (int ch = 0; ch < 256; ++ch) {
    table[ch] = rows.back();  // every table ends with a row for all bytes
    for (const Transition& t : rows) {
      if (ch >= t.lo && ch <= t.hi) {
        table[ch] = t;
        break;
      }
    }
  }
  return table;
}

constexpr ByteTable kGroundByByte = Spread(kGround);
constexpr ByteTable kInSequenceByByte = Spread(kInSequence);

const Transition& Find(AnsiState from, std::uint8_t ch) {
  return from == AnsiState::kGround ? kGroundByByte[ch] : kInSequenceByByte[ch];
}

// Parameter n, 1-based; parameters past the last stored one read as 0.
std::uint8_t& Param(LocalEmulationState& emulation, int n) { return emulation.AnsiParams[n - 1]; }

int StoredParams(const LocalEmulationState& emulation) { return std::min<int>(emulation.param_index, kAnsiParamCount); }

// "No parameter at all" means 1 for the moves and line operations.
void DefaultFirstParamToOne(LocalEmulationState& emulation) {
  if (emulation.param_index == 0) Param(emulation, 1) = 1;
}

void Digit(LocalEmulationState& emulation, std::uint8_t ch) {
  if (emulation.param_index == 0) emulation.param_index = 1;
  if (emulation.param_index > kAnsiParamCount) return;  // not stored
  std::uint8_t& param = Param(emulation, emulation.param_index);
  const int digit = ch - '0';
  // A number past 255 does not fit: the whole sequence is dropped.
  if (param < 25 || (param == 25 && digit < 6)) {
    param = static_cast<std::uint8_t>(param * 10 + digit);
  } else {
    emulation.ansi_state = AnsiState::kGround;
  }
}

void NextParam(LocalEmulationState& emulation) {
  if (emulation.param_index == 0) emulation.param_index = 1;
  // One past the last stored parameter is as far as it goes: further
  // parameters are read but not kept.
  if (emulation.param_index <= kAnsiParamCount) ++emulation.param_index;
}

std::uint8_t ApplySgr(std::uint8_t attr, std::uint8_t remote_attr, std::uint8_t param) {
  switch (param) {
    case 0:
    case 27:
      return 0x07;
    case 1:
      return attr | 0x08;
    case 2:
    case 22:
      return attr & 0xF7;
    case 4:  // underline: blue, the colour a monochrome card shows underlined
      return (attr & 0x70) | 0x01;
    case 5:
      return attr | 0x80;
    case 7:
      return 0x70;
    case 8:  // concealed: black on black
      return 0x00;
    case 24:
      return (attr & 0x70) | 0x07;
    case 25:
      return (attr & 0x70) | (remote_attr & 0x0F);
    default:
      break;
  }
  if (param >= 30 && param <= 37) return (attr & 0xF8) | AnsiColourMap[param - 30];
  if (param >= 40 && param <= 47) return (attr & 0x8F) | (AnsiColourMap[param - 40] << 4);
  return attr;
}

void SelectGraphicRendition(DoorState& state) {
  LocalEmulationState& emulation = state.output.LocalEmulation;
  if (emulation.param_index == 0) emulation.param_index = 1;  // a lone "m" is "0m"
  for (int n = 1; n <= StoredParams(emulation); ++n) {
    state.output.CurrentAttr = ApplySgr(state.output.CurrentAttr, state.output.RemoteAttr, Param(emulation, n));
  }
  // The caller's terminal gets the same sequence, so it shows this too.
  state.output.RemoteAttr = state.output.CurrentAttr;
}

void Dispatch(DoorState& state, std::uint8_t final) {
  LocalEmulationState& emulation = state.output.LocalEmulation;
  Screen& screen = *state.platform.screen;
  const int x = screen.WhereX();
  const int y = screen.WhereY();
  switch (final) {
    case 'H':
    case 'f':
      screen.GotoXY(std::max<int>(Param(emulation, 2), 1), std::max<int>(Param(emulation, 1), 1));
      return;
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      DefaultFirstParamToOne(emulation);
      const int n = Param(emulation, 1);
      // The screen refuses a move out of the window, which leaves the
      // cursor where it is.
      if (final == 'A' && n < y) screen.GotoXY(x, y - n);
      if (final == 'B') screen.GotoXY(x, y + n);
      if (final == 'C') screen.GotoXY(x + n, y);
      if (final == 'D' && n < x) screen.GotoXY(x - n, y);
      return;
    }
    case 's':
      emulation.SavedCursor = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
      return;
    case 'u':
      screen.GotoXY(emulation.SavedCursor.column, emulation.SavedCursor.row);
      return;
    case 'J':
      if (Param(emulation, 1) == 2) screen.ClearWindow(state.output.CurrentAttr);
      return;
    case 'K':
      screen.ClearToEndOfLine(state.output.CurrentAttr);
      return;
    case 'L':
    case 'M':
      DefaultFirstParamToOne(emulation);
      for (int i = Param(emulation, 1); i > 0; --i) {
        if (final == 'L') {
          screen.InsertLine(state.output.CurrentAttr);
        } else {
          screen.DeleteLine(state.output.CurrentAttr);
        }
      }
      return;
    case 'm':
      SelectGraphicRendition(state);
      return;
    default:
      return;  // device reports, modes and the rest mean nothing locally
  }
}

void Print(DoorState& state, std::uint8_t ch) {
  // Insert mode opens a cell for shown characters only; control
  // characters move the cursor and leave the line alone.
  const bool moves_only = (ch >= kBell && ch <= kLf) || ch == kCr;
  if (state.output.InsertMode && !moves_only) InsertCell(state);
  const char c = static_cast<char>(ch);
  WriteSaved(state, std::string_view(&c, 1));
}

}  // namespace

void LocalChar(DoorState& state, std::uint8_t ch) {
  LocalEmulationState& emulation = state.output.LocalEmulation;
  const Transition& t = Find(emulation.ansi_state, ch);
  emulation.ansi_state = t.next;
  switch (t.act) {
    case Action::kPrint:
      Print(state, ch);
      break;
    case Action::kEscape:
      break;
    case Action::kClearParams:
      emulation.param_index = 0;
      emulation.AnsiParams.fill(0);
      break;
    case Action::kDigit:
      Digit(emulation, ch);  // may abandon the sequence
      break;
    case Action::kNextParam:
      NextParam(emulation);
      break;
    case Action::kDispatch:
      Dispatch(state, ch);
      break;
  }
}

std::size_t LocalPlainRun(const DoorState& state, std::string_view text) {
  if (state.output.LocalEmulation.ansi_state != AnsiState::kGround || state.output.InsertMode) return 0;
  const std::size_t escape = text.find(static_cast<char>(kEscape));
  return escape == std::string_view::npos ? text.size() : escape;
}

void LocalRun(DoorState& state, std::string_view text) { WriteSaved(state, text); }

void WriteSaved(DoorState& state, std::string_view text) {
  if (state.output.SavedOutput != nullptr) {
    state.output.SavedOutput->Write(text);
    return;
  }
  LocalConsole(state).Write(text);
}

}  // namespace tiva
