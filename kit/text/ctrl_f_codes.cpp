/*
 * Turns the character after a Ctrl-F into text from the caller's record. One switch picks the
 * field; plain fields are returned as stored and counts become digits, while switches, dates,
 * ratios and group names go through small helpers. Those that need prompts, the caller's date
 * format or the group files also take the door state. The record is only read, at the moment the
 * code is expanded, so a change to it shows in the next code.
 */
#include "kit/text/ctrl_f_codes.h"

#include "kit/node/dates.h"
#include "kit/text/code_info_files.h"
#include "kit/text/language.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::uint16_t kSwitchOnPrompt = 117;   // "ON "
constexpr std::uint16_t kSwitchOffPrompt = 118;  // "OFF"
// The prompt for date format 0; format 1 is prompt 477, which reads DD-MM-YY.
constexpr std::uint16_t kDateFormatNamePromptBase = 476;
constexpr std::uint16_t kNobodyPrompt = 489;
// The stored value is added to this: gender 1 is prompt 652.
constexpr std::uint16_t kGenderPromptBase = 651;

// The UserAttr and UserAttr2 bits the switch codes show.
constexpr std::uint8_t kBit0 = 0x01;
constexpr std::uint8_t kBit1 = 0x02;
constexpr std::uint8_t kBit2 = 0x04;
constexpr std::uint8_t kBit3 = 0x08;
constexpr std::uint8_t kBit6 = 0x40;
constexpr std::uint8_t kBit7 = 0x80;

Text<> Switch(DoorState& state, bool on) { return GetPrompt(state, on ? kSwitchOnPrompt : kSwitchOffPrompt); }

Text<> Date(DoorState& state, std::string_view stored) { return FormatDate(state, stored, date_format::kCallers); }

// Downloads per upload and the like. Taken in 64 bits: a count of -1 in
// the drop file makes the divisor 0, and the lowest count over -1 would
// not fit in 32 bits.
Text<> Ratio(std::int32_t dividend, std::int32_t divisor_less_one) {
  // One is added so that a caller without uploads still has a ratio: 31 downloads and 3 uploads
  // give 31 / 4, cut to 7.
  const std::int64_t divisor = static_cast<std::int64_t>(divisor_less_one) + 1;
  if (divisor <= 0) return "0";
  // The divisor is at least 1 here, so the quotient is no larger in size than the dividend and
  // fits in 32 bits again.
  return NumberToText(static_cast<std::int32_t>(dividend / divisor));
}

// Without a space, find returns npos and substr takes the whole name; a name that starts with a
// space gives an empty word.
Text<> FirstWord(std::string_view name) { return name.substr(0, name.find(' ')); }

// Changes a to z alone, whatever the locale. Bytes from 128 up stay as they are, whether char is
// signed or not, and end in the default case of the switch.
char AsciiUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

Text<> CtrlFCode(DoorState& state, std::uint8_t code) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  switch (AsciiUpper(static_cast<char>(code))) {
    case 'A':
      return info.UserName();
    case 'B':
      return info.UserCity();
    case 'C':
      return "Unknown";
    case 'D':
      return info.DataPhone();
    case 'E':
      return info.VoicePhone();
    case 'F':
      return Date(state, info.LastCallDate());
    case 'G':
      return info.LastCallTime();
    case 'H':
      return FlagText(info.FlagsA());
    case 'I':
      return FlagText(info.FlagsB());
    case 'J':
      return FlagText(info.FlagsC());
    case 'K':
      return FlagText(info.FlagsD());
    case 'L':
      return NumberToText(info.NetmailCredit());
    case 'M':
      return NumberToText(info.MsgsPosted());
    case 'N':
      return NumberToText(info.HighRead());
    case 'O':
      return NumberToText(info.Security());
    case 'P':
      return NumberToText(info.TimesCalled());
    case 'Q':
      return NumberToText(info.UploadFiles());
    case 'R':
      return NumberToText(info.UploadK());
    case 'S':
      return NumberToText(info.DownloadFiles());
    case 'T':
      return NumberToText(info.DownloadK());
    case 'U':
      // Read as a signed number: a stored 65535 counts as -1 and is shown as 0.
      return NumberToText(static_cast<std::int16_t>(info.MinutesUsed()));
    case 'V':
      return NumberToText(info.ScreenLength());
    case 'W':
      return FirstWord(info.UserName());
    case 'X':
      // The switch codes do not follow the order of the bits: X, Y and Z go down from bit 3 to bit
      // 1, 0 and 1 take bits 6 and 7, and from 2 on they read UserAttr2.
      return Switch(state, (info.UserAttr() & kBit3) != 0);
    case 'Y':
      return Switch(state, (info.UserAttr() & kBit2) != 0);
    case 'Z':
      return Switch(state, (info.UserAttr() & kBit1) != 0);
    case '0':
      return Switch(state, (info.UserAttr() & kBit6) != 0);
    case '1':
      return Switch(state, (info.UserAttr() & kBit7) != 0);
    case '2':
      return Switch(state, (info.UserAttr2() & kBit0) != 0);
    case '3':
      return info.UserHandle();
    case '4':
      return Date(state, info.FirstCallDate());
    case '5':
      return Date(state, info.BirthDate());
    case '6':
      return Date(state, info.OtherDate());
    case '8':
      return Switch(state, (info.UserAttr2() & kBit1) != 0);
    case ';':
      return Switch(state, (info.UserAttr2() & kBit2) != 0);
    case '(':
      return Switch(state, (info.UserAttr2() & kBit7) != 0);
    case '<':
      return GetPrompt(state, static_cast<std::uint16_t>(kDateFormatNamePromptBase + info.DateFormat()));
    case '=':
      // Tests the same field that the next code shows, so this is OFF exactly when that one gives
      // the nobody prompt.
      return Switch(state, !info.OtherName().empty());
    case '>':
      return info.OtherName().empty() ? GetPrompt(state, kNobodyPrompt) : info.OtherName();
    case '?':
      // The raw upload count is passed, since Ratio adds the one itself.
      return Ratio(info.DownloadFiles(), info.UploadFiles());
    case '@':
      return Ratio(info.DownloadK(), info.UploadK());
    case '[':
      return NumberToText(info.LimitForSpeed());
    case '\\':
      return state.text.Language.LanguageInfo.Name();
    case ']':
      return info.UserComment();
    case '$':
      return info.UserText1();
    case '%':
      return info.UserText2();
    case '&':
      return info.UserText3();
    case '\'':
      return GetPrompt(state, static_cast<std::uint16_t>(kGenderPromptBase + info.Gender()));
    case '!': {
      // The view needs an address to point at, hence the local. Its length is given as 1, so even
      // a zero byte counts as one character.
      const char shown = static_cast<char>(info.ShownChar());
      return Text<>(std::string_view(&shown, 1));
    }
    case '#':
      // The name is looked up in the group file each time the code is used; a group that has no
      // full record there gives empty text.
      return GroupName(state, kFileGroupsName, info.FileGroup());
    case ')':
      return GroupName(state, kMessageGroupsName, info.MessageGroup());
    case '*':
      return NumberToText(info.FileGroup());
    case '+':
      return NumberToText(info.MessageGroup());
    default:
      return {};
  }
}

}  // namespace tiva
