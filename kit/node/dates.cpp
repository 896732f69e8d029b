#include "kit/node/dates.h"

#include <cstddef>

#include "kit/core/control_code_state.h"
#include "kit/util/code_chars.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

// A stored date holds exactly this many characters: MM-DD-YY.
constexpr std::size_t kStoredDateLength = 8;

// The caller's language lies above this layer: its prompts come through
// the hook the start-up installs.
Text<> Prompt(DoorState& state, std::uint16_t number) {
  return state.hooks.node.Prompt ? state.hooks.node.Prompt(number) : Text<>();
}

// What a backtick at the start of `text` begins, read as the expander reads
// it: how many characters it takes, and the part of them shown as text (none
// for a code; a doubled backtick shows one; characters that turn out not to
// be a code show as they are, up to and including the one that broke it).
struct BacktickRun {
  std::size_t length;
  std::string_view shown;
};

BacktickRun ReadBacktickRun(std::string_view text) {
  if (text.size() < 2) return {text.size(), text};  // held by the expander; text here
  if (text[1] == kBacktick) return {2, text.substr(0, 1)};
  if (!IsBacktickCodeLetter(UpCaseChar(text[1]))) return {2, text.substr(0, 2)};
  for (std::size_t i = 2; i < text.size(); ++i) {
    // A code that would grow past its buffer is written out whole, with
    // the character that did not fit.
    if (i == kCodeBufferSize) return {i + 1, text.substr(0, i + 1)};
    if (text[i] == kBacktickCodeEnd) return {i + 1, {}};
    if (!IsBacktickArgumentChar(text[i])) return {i + 1, text.substr(0, i + 1)};
  }
  return {text.size(), text};
}

// How many characters after `i` up to and including the next '|' (the end
// of a command or file name code), or the rest of the text without one.
std::size_t UpToBar(std::string_view text, std::size_t i) {
  const std::size_t bar = text.find('|', i);
  return bar == std::string_view::npos ? text.size() - i : bar - i + 1;
}

// Length of the Ctrl-K code starting at `i`: Ctrl-K, its letter, and what
// the colour, prompt and file codes collect after it.
std::size_t CtrlKCodeLength(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return text.size() - i;
  switch (text[i + 1]) {
    case '[':
      return 4;  // two hexadecimal digits
    case ']':
      return 5;  // three decimal digits
    case '!':
      return 2 + UpToBar(text, i + 2);
    default:
      return 2;
  }
}

struct StoredDate {
  bool valid = false;
  std::string_view chars;  // exactly 8 when valid
  int month = 0;
};

// Checks a stored date as the BBS's own code does: each two-digit part
// through TextToNumber, compared on its low 8 bits. A date too short to
// have all three parts is malformed rather than read beyond its end.
StoredDate ReadStoredDate(std::string_view date) {
  date = date.substr(0, kStoredDateLength);
  if (date.size() < kStoredDateLength) return {};
  const auto part = [&](std::size_t at) { return static_cast<std::uint8_t>(TextToNumber(date.substr(at, 2))); };
  const std::uint8_t month = part(0);
  const std::uint8_t day = part(3);
  const std::uint8_t year = part(6);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year > 99) return {};
  return {true, date, month};
}

}  // namespace

Text<> WithoutCodes(std::string_view prompt) {
  Text<> result;
  std::size_t i = 0;
  while (i < prompt.size()) {
    const char ch = prompt[i];
    if (ch == kBacktick) {
      const BacktickRun run = ReadBacktickRun(prompt.substr(i));
      for (const char shown : run.shown) {
        if (static_cast<unsigned char>(shown) >= 0x20) result += shown;
      }
      i += run.length;
    } else if (ch == kCtrlK) {
      i += CtrlKCodeLength(prompt, i);
    } else if (ch == kCtrlF) {
      i += 2;
    } else if (ch == kCtrlX) {
      i += 1 + UpToBar(prompt, i + 1);
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      ++i;
    } else {
      result += ch;
      ++i;
    }
  }
  return result;
}

Text<> MonthName(DoorState& state, int month) {
  if (month < 1 || month > 12) return {};
  return WithoutCodes(Prompt(state, static_cast<std::uint16_t>(kMonthNamePromptBase + month)));
}

Text<> DayName(DoorState& state, int day_of_week) {
  if (day_of_week < 0 || day_of_week > 6) return {};
  return WithoutCodes(Prompt(state, static_cast<std::uint16_t>(kDayNamePromptBase + day_of_week)));
}

Text<> FormatDate(std::string_view date, std::uint8_t format, std::uint8_t callers_format,
                  const PromptSource& prompts) {
  const StoredDate stored = ReadStoredDate(date);
  if (!stored.valid) return Text<>(kInvalidDate);
  if (format == date_format::kCallers) format = callers_format;
  if (format < date_format::kDayMonthYear || format > date_format::kDayMonthName) {
    format = date_format::kDayMonthName;
  }

  // Built from the stored characters as they stand; the numbers only
  // decided whether the date is valid.
  const std::string_view d = stored.chars;
  const std::string_view mm = d.substr(0, 2);
  const std::string_view dd = d.substr(3, 2);
  const std::string_view yy = d.substr(6, 2);
  Text<> result;
  const auto join = [&](std::string_view a, std::string_view b, std::string_view c) {
    result += a;
    result += '-';
    result += b;
    result += '-';
    result += c;
    result += ' ';
  };
  switch (format) {
    case date_format::kDayMonthYear:
      join(dd, mm, yy);
      break;
    case date_format::kMonthDayYear:
      join(mm, dd, yy);
      break;
    case date_format::kYearMonthDay:
      join(yy, mm, dd);
      break;
    default: {
      result += d.substr(3, 3);
      const std::uint16_t number = static_cast<std::uint16_t>(kMonthNamePromptBase + stored.month);
      if (prompts) result += WithoutCodes(prompts(number)).view();
      result += d.substr(5, 3);
      break;
    }
  }
  return result;
}

Text<> FormatDate(DoorState& state, std::string_view date, std::uint8_t format) {
  return FormatDate(date, format, state.files.ExitInfo.DateFormat(),
                    [&state](std::uint16_t number) { return Prompt(state, number); });
}

std::uint8_t AgeOn(std::string_view birth_date, const DateTime& today) {
  const StoredDate stored = ReadStoredDate(birth_date);
  if (!stored.valid) return 0;
  const int day = static_cast<std::uint8_t>(TextToNumber(stored.chars.substr(3, 2)));
  const int year = static_cast<std::uint8_t>(TextToNumber(stored.chars.substr(6, 2)));
  const int yy = today.year % 100;
  // A two-digit year above this year's two digits cannot be a birth still to
  // come: it is in the last century (a 70 seen in 2027 is 1970).
  const int years_between = year <= yy ? yy - year : yy + 100 - year;
  int age = years_between - 1;
  if (today.month > stored.month || (today.month == stored.month && today.day >= day)) ++age;
  // Born this year, with the birthday still to come: not a year old yet.
  return static_cast<std::uint8_t>(age < 0 ? 0 : age);
}

std::uint8_t CallerAge(DoorState& state) {
  return AgeOn(state.files.ExitInfo.BirthDate().view(), state.platform.clock->Now());
}

Text<> FlagText(std::uint8_t flags) {
  Text<> result;
  for (unsigned b = flags; b != 0; b >>= 1) result += (b & 1) != 0 ? 'X' : '-';
  return PadRight(result.view(), 8, '-');
}

}  // namespace tiva
