#include "kit/text/sysop_chat.h"

#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/node/system_log.h"
#include "kit/term/remote_codes.h"
#include "kit/text/language.h"
#include "kit/util/text_utils.h"
#include "platform/clock.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

// The door's text window above the status line: the sysop's half, the
// divider, the caller's half.
constexpr std::uint8_t kHalfRows = 11;
constexpr std::uint8_t kSysopTop = 1;
constexpr std::uint8_t kDividerRow = kSysopTop + kHalfRows;
constexpr std::uint8_t kCallerTop = kDividerRow + 1;
// The last column is left free: a terminal that wraps on writing it would
// move its cursor where the local screen's does not.
constexpr std::uint8_t kLineWidth = 79;
constexpr char kDividerChar = '\xC4';  // a horizontal line in code page 437
constexpr std::uint8_t kDividerColour = 9;
constexpr std::uint8_t kSysopColour = 14;
constexpr std::uint8_t kCallerColour = 11;

// One side's half of the screen and where its next character goes.
class ChatHalf {
 public:
  ChatHalf(DoorState& state, std::uint8_t top, std::uint8_t colour) : state_(state), top_(top), colour_(colour) {}

  void Type(std::uint8_t key) {
    Place();
    if (key == kCr) {
      NewLine();
    } else if (key == kBackspace) {
      RubOut();
    } else if (key >= ' ') {
      Put(static_cast<char>(key));
    }
    column_ = CursorColumn(state_);
    row_ = CursorRow(state_);
  }

 private:
  // The cursor goes to this half and its colour before anything is written.
  void Place() {
    SetForeground(state_, colour_);
    MoveCursor(state_, column_, row_);
  }

  void Put(char ch) {
    if (line_.size() >= kLineWidth) Wrap();
    line_ += ch;
    Show(std::string_view(&ch, 1));
  }

  void Show(std::string_view text) {
    std::string shown;
    for (const char ch : text) {
      shown += ch;
      if (ch == '`') shown += ch;  // the expander shows two as one
    }
    Write(state_, shown);
  }

  // The line is full: its last word, if it has a space before it, moves to
  // the next line with the character that did not fit.
  void Wrap() {
    const std::size_t space = line_.rfind(' ');
    std::string word;
    if (space != std::string::npos && space + 1 < line_.size()) {
      word = line_.substr(space + 1);
      MoveCursor(state_, static_cast<std::uint8_t>(space + 2), row_);
      ClearToEol(state_);
    }
    NewLine();
    line_ = word;
    Show(word);
  }

  void NewLine() {
    line_.clear();
    if (row_ + 1 < top_ + kHalfRows) {
      ++row_;
    } else {
      // The half is full: it starts again from its top, cleared.
      for (std::uint8_t r = top_; r < top_ + kHalfRows; ++r) {
        MoveCursor(state_, 1, r);
        ClearToEol(state_);
      }
      row_ = top_;
    }
    MoveCursor(state_, 1, row_);
  }

  void RubOut() {
    if (line_.empty()) return;
    line_.pop_back();
    Write(state_, "\b \b");
  }

  DoorState& state_;
  std::uint8_t top_;
  std::uint8_t colour_;
  std::uint8_t row_ = top_;
  std::uint8_t column_ = 1;
  std::string line_;
};

// A caller whose terminal cannot move its cursor gets the chat as one
// stream: both sides' lines one after the other, each in its colour.
class PlainChat {
 public:
  explicit PlainChat(DoorState& state) : state_(state) {}

  void Type(bool local, std::uint8_t key) {
    if (local != last_local_ && column_ > 0) NewLine();
    last_local_ = local;
    if (key == kCr) {
      NewLine();
    } else if (key == kBackspace) {
      if (column_ == 0) return;
      --column_;
      Write(state_, "\b \b");
    } else if (key >= ' ') {
      if (column_ >= kLineWidth) NewLine();
      const char ch = static_cast<char>(key);
      Write(state_, ch == '`' ? std::string_view("``") : std::string_view(&ch, 1));
      ++column_;
    }
  }

 private:
  void NewLine() {
    WriteLine(state_);
    column_ = 0;
  }

  DoorState& state_;
  bool last_local_ = true;
  std::size_t column_ = 0;
};

void DrawDivider(DoorState& state) {
  MoveCursor(state, 1, kDividerRow);
  SetForeground(state, kDividerColour);
  const Text<> title = GetPrompt(state, kChatStartPrompt);
  Write(state, "\xC4\xC4 ");
  Write(state, title.view());
  SetForeground(state, kDividerColour);
  Write(state, " ");
  const int used = CursorColumn(state) - 1;
  if (used < kLineWidth) RepeatOut(state, kDividerChar, static_cast<std::uint8_t>(kLineWidth - used));
}

std::string LengthText(std::int64_t ms) {
  const std::int64_t seconds = ms / 1000;
  const Text<> minutes = NumberToText(static_cast<std::int32_t>(seconds / 60));
  const Text<> rest = PadLeft(NumberToText(static_cast<std::int32_t>(seconds % 60)).view(), 2, '0');
  return minutes.str() + ":" + rest.str();
}

// What the chat changes for its length, put back however it ends.
class ChatSettings {
 public:
  explicit ChatSettings(DoorState& state)
      : state_(state),
        time_frozen_(state.call.TimeFrozen),
        inactivity_(state.keys.InactivityEnabled),
        hot_keys_(state.call.SysopKeysEnabled),
        stop_keys_(state.text.StopKeys) {
    state.call.TimeFrozen = true;
    state.keys.InactivityEnabled = false;
    state.call.SysopKeysEnabled = false;
    state.text.StopKeys.clear();
  }
  ~ChatSettings() {
    state_.call.TimeFrozen = time_frozen_;
    state_.keys.InactivityEnabled = inactivity_;
    state_.call.SysopKeysEnabled = hot_keys_;
    state_.text.StopKeys = stop_keys_;
  }
  ChatSettings(const ChatSettings&) = delete;
  ChatSettings& operator=(const ChatSettings&) = delete;

 private:
  DoorState& state_;
  bool time_frozen_;
  bool inactivity_;
  bool hot_keys_;
  Text<> stop_keys_;
};

}  // namespace

void SysopChat(DoorState& state) {
  const std::int64_t start = state.platform.clock->MonotonicMilliseconds();
  const std::uint8_t saved_attr = state.output.CurrentAttr;
  {
    const ChatSettings settings(state);
    ClearScreen(state);
    // Two halves need a cursor that moves on the caller's screen too.
    const bool split = state.LocalMode || state.output.AnsiOn || state.output.AvatarOn;
    if (split) {
      DrawDivider(state);
    } else {
      WriteLine(state, GetPrompt(state, kChatStartPrompt).view());
    }
    ChatHalf sysop(state, kSysopTop, kSysopColour);
    ChatHalf caller(state, kCallerTop, kCallerColour);
    PlainChat plain(state);
    if (split) MoveCursor(state, 1, kSysopTop);
    for (;;) {
      const std::uint8_t key = WaitKey(state);
      const bool local = state.keys.LastKeyLocal;
      if (key == 0) {
        WaitKey(state);  // extended keys have no place in a chat
        continue;
      }
      if (local && key == kEscape) break;
      if (!split) {
        plain.Type(local, key);
      } else {
        (local ? sysop : caller).Type(key);
      }
    }
    state.files.ExitInfo.SetWantsChat(0);
    ClearScreen(state);
    WriteLine(state, GetPrompt(state, kChatEndPrompt).view());
  }
  state.output.CurrentAttr = saved_attr;
  SendColour(state);
  LogLine(state, std::string(kChatLogText) + ", " + LengthText(state.platform.clock->MonotonicMilliseconds() - start));
}

void InstallSysopChatKey(DoorState& state) {
  state.call.SysopKeyTable[kChatScanCode] = [&state] { SysopChat(state); };
}

}  // namespace tiva
