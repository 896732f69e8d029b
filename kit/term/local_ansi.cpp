#include "kit/term/local_ansi.h"

#include <array>
#include <span>

#include "kit/term/ansi_colour_map.h"
#include "kit/term/avatar_filter.h"
#include "kit/term/local_console.h"
#include "kit/util/ansi_parser.h"
#include "platform/control_chars.h"
#include "platform/screen.h"

namespace tiva {

namespace {

// What one SGR parameter does to the attribute: (attr & keep) | set. Only
// 25 also needs the caller's colour.
struct SgrChange {
  std::uint8_t keep;
  std::uint8_t set;
};

constexpr std::uint8_t kSgrTakesRemoteForeground = 25;

constexpr std::array<SgrChange, 256> kSgrChanges = [] {
  std::array<SgrChange, 256> changes{};
  changes.fill({0xFF, 0x00});  // the rest leave the attribute alone
  changes[0] = changes[27] = {0x00, 0x07};
  changes[1] = {0xFF, 0x08};
  changes[2] = changes[22] = {0xF7, 0x00};
  changes[4] = {0x70, 0x01};  // underline: blue, the colour a monochrome card shows underlined
  changes[5] = {0xFF, 0x80};
  changes[7] = {0x00, 0x70};
  changes[8] = {0x00, 0x00};  // concealed: black on black
  changes[24] = {0x70, 0x07};
  changes[kSgrTakesRemoteForeground] = {0x70, 0x00};  // | the caller's foreground
  for (std::uint8_t n = 0; n < 8; ++n) {
    changes[30 + n] = {0xF8, AnsiColourMap[n]};
    changes[40 + n] = {0x8F, static_cast<std::uint8_t>(AnsiColourMap[n] << 4)};
  }
  return changes;
}();

std::uint8_t ApplySgr(std::uint8_t attr, std::uint8_t remote_attr, std::uint8_t param) {
  const SgrChange change = kSgrChanges[param];
  attr = static_cast<std::uint8_t>((attr & change.keep) | change.set);
  if (param == kSgrTakesRemoteForeground) attr |= remote_attr & 0x0F;
  return attr;
}

// The local screen's side of the parser: each action on the door's screen
// and colours.
class LocalScreenActions final : public AnsiActions {
 public:
  explicit LocalScreenActions(DoorState& state) : state_(state), screen_(*state.platform.screen) {}

  void Print(std::string_view text) override {
    if (!state_.output.InsertMode) {
      WriteSaved(state_, text);
      return;
    }
    // Insert mode opens a cell for shown characters only; control
    // characters move the cursor and leave the line alone.
    for (const char c : text) {
      const bool moves_only = (c >= kBell && c <= kLf) || c == kCr;
      if (!moves_only) InsertCell(state_);
      WriteSaved(state_, std::string_view(&c, 1));
    }
  }

  void CursorPosition(int column, int row) override { screen_.GotoXY(column, row); }

  void CursorMove(CursorDirection direction, int count) override {
    const int x = screen_.WhereX();
    const int y = screen_.WhereY();
    // The screen refuses a move out of the window, which leaves the cursor
    // where it is.
    switch (direction) {
      case CursorDirection::kUp:
        if (count < y) screen_.GotoXY(x, y - count);
        return;
      case CursorDirection::kDown:
        screen_.GotoXY(x, y + count);
        return;
      case CursorDirection::kForward:
        screen_.GotoXY(x + count, y);
        return;
      case CursorDirection::kBack:
        if (count < x) screen_.GotoXY(x - count, y);
        return;
    }
  }

  void SaveCursor() override {
    state_.output.LocalEmulation.SavedCursor = {static_cast<std::uint8_t>(screen_.WhereX()),
                                                static_cast<std::uint8_t>(screen_.WhereY())};
  }

  void RestoreCursor() override {
    const SavedPosition saved = state_.output.LocalEmulation.SavedCursor;
    screen_.GotoXY(saved.column, saved.row);
  }

  // Only the whole screen is cleared; the other modes leave it.
  void EraseDisplay(int mode) override {
    if (mode == 2) screen_.ClearWindow(state_.output.CurrentAttr);
  }

  // Every mode clears from the cursor to the end of the line.
  void EraseLine(int /*mode*/) override { screen_.ClearToEndOfLine(state_.output.CurrentAttr); }

  void InsertLines(int count) override {
    for (int i = count; i > 0; --i) screen_.InsertLine(state_.output.CurrentAttr);
  }

  void DeleteLines(int count) override {
    for (int i = count; i > 0; --i) screen_.DeleteLine(state_.output.CurrentAttr);
  }

  void SelectGraphicRendition(std::span<const std::uint8_t> params) override {
    std::uint8_t attr = state_.output.CurrentAttr;
    for (const std::uint8_t param : params) attr = ApplySgr(attr, state_.output.RemoteAttr, param);
    state_.output.CurrentAttr = attr;
    // The caller's terminal gets the same sequence, so it shows this too.
    state_.output.RemoteAttr = attr;
  }

 private:
  DoorState& state_;
  Screen& screen_;
};

}  // namespace

void LocalText(DoorState& state, std::string_view text) {
  LocalScreenActions actions(state);
  state.output.LocalEmulation.ansi_parser.Feed(text, actions);
}

void LocalChar(DoorState& state, std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  LocalText(state, std::string_view(&c, 1));
}

void WriteSaved(DoorState& state, std::string_view text) {
  if (state.output.SavedOutput != nullptr) {
    state.output.SavedOutput->Write(text);
    return;
  }
  LocalConsole(state).Write(text);
}

}  // namespace tiva
