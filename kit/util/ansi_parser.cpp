#include "kit/util/ansi_parser.h"

#include <algorithm>
#include <cstring>

#include "platform/control_chars.h"

namespace tiva {

namespace {

// What a byte does inside a sequence. Escape starts over without clearing
// the parameters; only "[" clears them.
enum class InSequence : std::uint8_t { kFinal, kDigit, kNextParam, kClearParams, kEscape };

constexpr std::array<InSequence, 256> kInSequence = [] {
  std::array<InSequence, 256> table{};  // every other byte is a final
  for (int ch = '0'; ch <= '9'; ++ch) table[ch] = InSequence::kDigit;
  table[';'] = InSequence::kNextParam;
  table['['] = InSequence::kClearParams;
  table[kEscape] = InSequence::kEscape;
  return table;
}();

}  // namespace

void AnsiParser::Feed(std::string_view bytes, AnsiActions& actions) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at != end) {
    if (!in_sequence_) {
      // Text goes out whole up to the next Escape.
      const void* found = std::memchr(at, kEscape, static_cast<std::size_t>(end - at));
      const char* escape = found == nullptr ? end : static_cast<const char*>(found);
      if (escape != at) actions.Print(std::string_view(at, static_cast<std::size_t>(escape - at)));
      if (escape == end) return;
      at = escape + 1;
      in_sequence_ = true;
    }
    at = ReadSequence(at, end, actions);
  }
}

// One loop over the bytes of a sequence, to its end or the input's.
const char* AnsiParser::ReadSequence(const char* at, const char* end, AnsiActions& actions) {
  while (at != end) {
    const auto ch = static_cast<std::uint8_t>(*at);
    switch (kInSequence[ch]) {
      case InSequence::kDigit:
      case InSequence::kNextParam:
        at = ReadNumbers(at, end);
        if (!in_sequence_) return at;  // a number too big
        break;
      case InSequence::kClearParams:
        ++at;
        ClearParams();
        break;
      case InSequence::kEscape:
        ++at;
        break;
      case InSequence::kFinal:
        in_sequence_ = false;
        Dispatch(ch, actions);
        return at + 1;
    }
  }
  return at;
}

// The digits and ";" from `at` on in one loop, the number being read held
// in a local and stored when it is done. A digit after no parameter starts
// the first; ";" after none moves to the second. When a number grows past
// 255 the sequence is dropped at that digit. Parameters past the last kept
// one are read and dropped.
const char* AnsiParser::ReadNumbers(const char* at, const char* end) {
  if (param_index_ > kAnsiParamCount) return SkipNumbers(at, end);
  std::size_t index = std::max<std::size_t>(param_index_, 1);
  unsigned value = params_[index - 1];
  for (; at != end; ++at) {
    const unsigned digit = static_cast<std::uint8_t>(*at) - unsigned{'0'};
    if (digit < 10) {
      const unsigned next = value * 10 + digit;
      if (next > 255) {
        params_[index - 1] = static_cast<std::uint8_t>(value);
        param_index_ = static_cast<std::uint8_t>(index);
        in_sequence_ = false;
        return at + 1;
      }
      value = next;
      continue;
    }
    if (*at != ';') break;
    params_[index - 1] = static_cast<std::uint8_t>(value);
    if (index == kAnsiParamCount) {
      param_index_ = kAnsiParamCount + 1;  // one past the last kept is as far as it goes
      return SkipNumbers(at + 1, end);
    }
    // Not always 0: Escape without "[" keeps the last sequence's numbers.
    value = params_[index++];
  }
  params_[index - 1] = static_cast<std::uint8_t>(value);
  param_index_ = static_cast<std::uint8_t>(index);
  return at;
}

const char* AnsiParser::SkipNumbers(const char* at, const char* end) {
  while (at != end && (kInSequence[static_cast<std::uint8_t>(*at)] == InSequence::kDigit || *at == ';')) ++at;
  return at;
}

// Only parameters below the one being read (or the first) can be other
// than 0. A sequence mostly has a few: clearing the first eight is then
// one store.
void AnsiParser::ClearParams() {
  constexpr std::size_t kFew = 8;
  if (param_index_ <= kFew) {
    std::fill_n(params_.begin(), kFew, 0);
  } else {
    params_.fill(0);
  }
  param_index_ = 0;
}

// "No parameter at all" means 1 for the moves and line operations, and
// that 1 is stored: a later final right after Escape finds it.
std::uint8_t& AnsiParser::DefaultFirstParamToOne() {
  if (param_index_ == 0) params_[0] = 1;
  return params_[0];
}

void AnsiParser::Dispatch(std::uint8_t final, AnsiActions& actions) {
  switch (final) {
    case 'H':
    case 'f':
      actions.CursorPosition(std::max<int>(params_[1], 1), std::max<int>(params_[0], 1));
      return;
    case 'A':
      actions.CursorMove(CursorDirection::kUp, DefaultFirstParamToOne());
      return;
    case 'B':
      actions.CursorMove(CursorDirection::kDown, DefaultFirstParamToOne());
      return;
    case 'C':
      actions.CursorMove(CursorDirection::kForward, DefaultFirstParamToOne());
      return;
    case 'D':
      actions.CursorMove(CursorDirection::kBack, DefaultFirstParamToOne());
      return;
    case 's':
      actions.SaveCursor();
      return;
    case 'u':
      actions.RestoreCursor();
      return;
    case 'J':
      actions.EraseDisplay(params_[0]);
      return;
    case 'K':
      actions.EraseLine(params_[0]);
      return;
    case 'L':
      actions.InsertLines(DefaultFirstParamToOne());
      return;
    case 'M':
      actions.DeleteLines(DefaultFirstParamToOne());
      return;
    case 'm':
      if (param_index_ == 0) param_index_ = 1;  // a lone "m" is "0m"
      actions.SelectGraphicRendition(
          std::span<const std::uint8_t>(params_.data(), std::min<std::size_t>(param_index_, kAnsiParamCount)));
      return;
    default:
      return;  // device reports, modes and the rest are swallowed
  }
}

}  // namespace tiva
