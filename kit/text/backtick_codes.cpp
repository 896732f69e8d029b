#include "kit/text/backtick_codes.h"

#include <algorithm>

#include "kit/term/remote_codes.h"
#include "kit/util/code_chars.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::int64_t kLowestCoordinate = 1;
constexpr std::int64_t kHighestCoordinate = 255;

// What may follow a code's letter: its arguments and the colon that ends it.
bool IsArgumentOrEnd(char ch) { return IsBacktickArgumentChar(ch) || ch == kBacktickCodeEnd; }

// Everything a code may hold after its backtick, upper-cased.
bool MayContinueCode(char upper) { return upper == kBacktick || IsBacktickCodeLetter(upper) || IsArgumentOrEnd(upper); }

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

std::uint8_t NumberArgument(std::string_view text) { return LowByte(TextToNumber(text)); }

// An argument with a sign counts from where the cursor is. The sum is
// taken wide and only then brought into 1 to 255, so no argument can wrap
// round to a far edge or to column 0.
std::uint8_t Coordinate(std::string_view text, std::uint8_t current) {
  std::int64_t value = TextToNumber(text);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) value += current;
  return static_cast<std::uint8_t>(std::clamp(value, kLowestCoordinate, kHighestCoordinate));
}

// The two arguments of G and D around the first comma; false without one.
bool SplitPair(std::string_view arguments, std::string_view& first, std::string_view& second) {
  const std::size_t comma = arguments.find(',');
  if (comma == std::string_view::npos) return false;
  first = arguments.substr(0, comma);
  second = arguments.substr(comma + 1);
  return true;
}

}  // namespace

std::optional<Text<>> ExpandBacktickChar(CodeContext& context, std::uint8_t ch) {
  ControlCodeState& codes = context.codes;
  const char c = static_cast<char>(ch);
  if (!codes.BacktickCodes || (c != kBacktick && codes.CodeBuffer.empty())) return std::nullopt;

  const char upper = UpCaseChar(c);
  // A character that cannot be part of a code, or one more than the
  // buffer holds, shows the collected characters as they were typed.
  if (!MayContinueCode(upper) || codes.CodeBuffer.size() == kCodeBufferSize) {
    Text<> released(codes.CodeBuffer.view());
    released += c;
    codes.CodeBuffer.clear();
    return released;
  }
  codes.CodeBuffer += c;

  const std::size_t length = codes.CodeBuffer.size();
  const bool fits = length < 2 || (length == 2 ? IsBacktickCodeLetter(upper) : IsArgumentOrEnd(upper));
  if (!fits) {
    if (codes.CodeBuffer.view() == "``") codes.CodeBuffer = "`";
    Text<> released(codes.CodeBuffer.view());
    codes.CodeBuffer.clear();
    return released;
  }
  if (c != kBacktickCodeEnd) return Text<>();

  // Emptied before the code acts: clearing the screen writes a colon and
  // a repeat writes its characters through the expander again.
  const Text<kCodeBufferSize> code = codes.CodeBuffer;
  codes.CodeBuffer.clear();
  if (context.Acting()) RunBacktickCode(context.state, code.view().substr(1, code.size() - 2));
  return Text<>();
}

void RunBacktickCode(DoorState& state, std::string_view letter_and_arguments) {
  if (letter_and_arguments.empty()) return;
  const std::string_view arguments = letter_and_arguments.substr(1);
  std::string_view first;
  std::string_view second;
  switch (UpCaseChar(letter_and_arguments[0])) {
    case 'A':
      // A caller without colour is not sent a colour, and neither does the
      // local screen change: the two screens stay alike.
      if (!state.output.AnsiOn && !state.output.AvatarOn) return;
      state.output.CurrentAttr = NumberArgument(arguments);
      SendColour(state);
      return;
    case 'B':
      SetBackground(state, NumberArgument(arguments));
      return;
    case 'F':
      SetForeground(state, NumberArgument(arguments));
      return;
    case 'H':
      HighIntensity(state);
      return;
    case 'L':
      LowIntensity(state);
      return;
    case 'E':
      ClearToEol(state);
      return;
    case 'S':
      ClearScreen(state);
      return;
    case 'X':
      MoveCursor(state, Coordinate(arguments, CursorColumn(state)), CursorRow(state));
      return;
    case 'Y':
      MoveCursor(state, CursorColumn(state), Coordinate(arguments, CursorRow(state)));
      return;
    case 'G':
      if (!SplitPair(arguments, first, second)) return;
      MoveCursor(state, Coordinate(first, CursorColumn(state)), Coordinate(second, CursorRow(state)));
      return;
    case 'D':
      if (!SplitPair(arguments, first, second)) return;
      RepeatOut(state, static_cast<char>(NumberArgument(first)), NumberArgument(second));
      return;
    default:
      // C: the centring code, acted on before the line is written.
      return;
  }
}

}  // namespace tiva
