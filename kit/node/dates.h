// dates.h — the BBS's stored dates (MM-DD-YY) as display text in the
// caller's format, the caller's age, and flag bytes as flag text.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/util/text.h"
#include "platform/clock.h"

namespace tiva {

// The text every malformed date shows as: "Invalid" and two spaces.
inline constexpr std::string_view kInvalidDate = "Invalid  ";

// The display formats a caller chooses from; 0 asks for the caller's own.
namespace date_format {
inline constexpr std::uint8_t kCallers = 0;
inline constexpr std::uint8_t kDayMonthYear = 1;  // DD-MM-YY and a space
inline constexpr std::uint8_t kMonthDayYear = 2;  // MM-DD-YY and a space
inline constexpr std::uint8_t kYearMonthDay = 3;  // YY-MM-DD and a space
inline constexpr std::uint8_t kDayMonthName = 4;  // DD-Mmm-YY
}  // namespace date_format

// The prompt before the first month name (January is this + 1) and before
// the first day name (Sunday is this + 0).
inline constexpr std::uint16_t kMonthNamePromptBase = 383;
inline constexpr std::uint16_t kDayNamePromptBase = 251;

// Where month names come from: the prompt of that number.
using PromptSource = std::function<Text<>(std::uint16_t number)>;

// `prompt` as plain data: without the colour codes a language file adds
// and without any other backtick or control code in it.
Text<> WithoutCodes(std::string_view prompt);

// The caller's language's name for `month` (1 to 12) without codes; empty
// for any other month.
Text<> MonthName(DoorState& state, int month);
// The caller's language's name for `day_of_week` (0 = Sunday to 6)
// without codes; empty for any other day.
Text<> DayName(DoorState& state, int day_of_week);

// The stored date `date` in display format `format` (0: `callers_format`;
// a format outside 1 to 4 is 4). Only the first 8 characters count; a date
// shorter than that, or with a month, day or year out of range, gives
// kInvalidDate. Format 4 names the month through `prompts`.
Text<> FormatDate(std::string_view date, std::uint8_t format, std::uint8_t callers_format, const PromptSource& prompts);
// FormatDate with the caller's format from ExitInfo and the month names of
// the caller's language.
Text<> FormatDate(DoorState& state, std::string_view date, std::uint8_t format);

// Whole years from the stored birth date `birth_date` to `today`; 0 for a
// malformed date and for a birthday later this year than `today` in a year
// that is still to come. A two-digit year up to today's two year digits is in
// the current century, a greater one in the last (70 in 2027 is 1970).
std::uint8_t AgeOn(std::string_view birth_date, const DateTime& today);
// The caller's age from ExitInfo's BirthDate and the clock's date.
std::uint8_t CallerAge(DoorState& state);

// The eight flags of `flags` as "X" (set) and "-" (clear), flag 1 first.
Text<> FlagText(std::uint8_t flags);

}  // namespace tiva
