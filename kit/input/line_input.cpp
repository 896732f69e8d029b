#include "kit/input/line_input.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/util/code_chars.h"
#include "platform/control_chars.h"
#include "platform/key_decoder.h"

namespace tiva {

namespace {}  // namespace

Text<> ReadInputLine(DoorState& state) {
  Text<> line;
  for (;;) {
    const std::uint8_t key = WaitKey(state);
    // An extended key's scan code comes with it. Del erases too: the
    // cursor stands at the end, with nothing under it to delete, and many
    // terminals send the Del code for their Backspace key.
    const bool erase = key == kBackspace || (key == 0 && WaitKey(state) == scan::kDelete);
    if (key == 0 && !erase) continue;
    if (key == kCr) {
      WriteLine(state);
      return line;
    }
    if (erase) {
      if (line.empty()) continue;
      line.Truncate(line.size() - 1);
      Write(state, "\b \b");
      continue;
    }
    if (key < 32) continue;
    // A full line takes no more: the caller can still rub out or finish.
    if (line.size() >= kInputLineMax) continue;
    const char ch = static_cast<char>(key);
    // The expander shows two backticks as one; a lone one would start a
    // code and swallow what is typed next.
    Write(state, ch == kBacktick ? std::string_view("``") : std::string_view(&ch, 1));
    line += ch;
  }
}

Text<> ReadLine(DoorState& state) {
  Text<> line = ReadInputLine(state);
  PollKeys(state);
  return line;
}

namespace {

constexpr std::uint8_t kDelScanCode = 0x53;
constexpr std::string_view kFileNameMarks = "!#$%&'()-@^_{}~";

bool IsAsciiLetterOrDigit(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// How one typed character looks on both screens.
std::string_view EchoOf(char ch, InputEcho echo, char& storage) {
  if (echo == InputEcho::kMasked) return "*";
  // The expander shows two backticks as one; a lone one would start a
  // code and swallow what is typed next.
  if (ch == kBacktick) return "``";
  storage = ch;
  return {&storage, 1};
}

class LineEditor {
 public:
  LineEditor(DoorState& state, const InputOptions& options)
      : state_(state),
        options_(options),
        max_(options.max_length < kInputLineMax ? options.max_length : kInputLineMax) {}

  void Take(char ch) {
    if (line_.size() >= max_ || !InputCharAllowed(options_.allowed, ch, line_.size())) return;
    char storage = 0;
    Write(state_, EchoOf(ch, options_.echo, storage));
    line_ += ch;
  }

  void RubOut() {
    if (line_.empty()) return;
    line_.Truncate(line_.size() - 1);
    Write(state_, "\b \b");
  }

  Text<> Finish() {
    WriteLine(state_);
    return line_;
  }

 private:
  DoorState& state_;
  const InputOptions& options_;
  std::size_t max_;
  Text<> line_;
};

}  // namespace

bool InputCharAllowed(InputChars allowed, char ch, std::size_t position) {
  const auto byte = static_cast<unsigned char>(ch);
  switch (allowed) {
    case InputChars::kAnything:
      return byte >= 32;
    case InputChars::kDigits:
      return ch >= '0' && ch <= '9';
    case InputChars::kFileName:
      if (ch == '.') return position > 0;
      return IsAsciiLetterOrDigit(ch) || kFileNameMarks.find(ch) != std::string_view::npos;
  }
  return false;
}

Text<> InputLine(DoorState& state, const InputOptions& options) {
  LineEditor editor(state, options);
  for (const char ch : options.initial) editor.Take(ch);
  for (;;) {
    const std::uint8_t key = WaitKey(state);
    if (key == 0) {
      if (WaitKey(state) == kDelScanCode) editor.RubOut();
      continue;
    }
    if (key == kCr) break;
    if (key == kBackspace) {
      editor.RubOut();
      continue;
    }
    if (key >= 32) editor.Take(static_cast<char>(key));
  }
  Text<> line = editor.Finish();
  PollKeys(state);
  return line;
}

}  // namespace tiva
