/*
 * Builds the two text lines of each status page from the drop file record, the configuration and
 * the door's state. StatusPageText picks the builder by page number; ShowStatusPage in turn pads
 * the lines to full width and draws them, so nothing here touches the screen. The builders append
 * piece by piece and use PadTo to reach fixed columns, counted from 0. Where a field has to stay
 * in its column, the line is cut with Truncate before it is padded.
 */
#include "kit/call/status_pages.h"

#include "kit/bbsfiles/page_stat.h"
#include "kit/node/dates.h"
#include "kit/util/date_time_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

using Line = Text<kStatusLineWidth>;

// Dates on the status line always show as DD-Mmm-YY, whatever the caller
// chose for himself.
constexpr std::uint8_t kStatusDateFormat = date_format::kDayMonthName;

// Spaces up to `width`; a line already that long stays as it is, so a long
// value pushes what follows to the right.
void PadTo(Line& line, std::uint8_t width) { line = PadRightSpaces(line, width); }

Text<> Number(std::int32_t value) { return NumberToText(value); }

Text<> Date(DoorState& state, std::string_view stored) { return FormatDate(state, stored, kStatusDateFormat); }

StatusLines CallPage(DoorState& state) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  StatusLines page;
  Line& line1 = page.line1;
  line1 = info.UserName();
  line1 += " of ";
  line1 += info.UserCity().view();
  line1 += " at ";
  line1 += Number(info.Speed()).view();
  if (info.SpeedSuffixFlag() != 0) {
    const Text<> suffix = state.files.ModemRa.SpeedSuffix();
    // The slash is added only when the suffix does not bring its own: both ARQ and /ARQ after
    // 38400 give 38400/ARQ.
    if (suffix.empty() || suffix[0] != '/') line1 += '/';
    line1 += suffix.view();
  }
  line1 += " bps";
  if (info.EmsiHandshake() != 0) {
    // Cutting at 50 makes room for the tag in columns 51 to 56. The line is then 57 long, just
    // what the next cut lets through, so a long name or city can never push the tag out.
    line1.Truncate(50);
    PadTo(line1, 51);
    line1 += "[EMSI]";
  }
  line1.Truncate(57);
  PadTo(line1, 58);
  // Starts at column 58; with OFF the tag is 10 long and ends at 67, which leaves the line tag its
  // place at 69.
  line1 += "[PAGE ";
  line1 += PagingAllowed(state) ? "ON" : "OFF";
  line1 += "]";
  PadTo(line1, 69);
  line1 += "[Line:";
  // Two places wide, so that the closing bracket stays put for nodes 1 to 99.
  line1 += PadLeftSpaces(Number(state.NodeNumber), 2).view();
  line1 += "]";

  Line& line2 = page.line2;
  line2 = "Security: ";
  line2 += PadRightSpaces(Number(info.Security()), 5).view();
  line2 += " Time: ";
  line2 += Number(info.MinutesLeft()).view();
  line2 += " mins ";
  if (info.SysopNext() != 0) {
    PadTo(line2, 38);
    line2 += "[SN]";
  }
  // RIP stands in for both other tags. Without it, ANSI takes columns 43 to 48 and AVT starts at
  // 50, whether or not ANSI is shown.
  if (info.RipOn() != 0) {
    PadTo(line2, 43);
    line2 += "[RIP]";
  } else {
    if (state.output.AnsiOn) {
      PadTo(line2, 43);
      line2 += "[ANSI]";
    }
    if (state.output.AvatarOn) {
      PadTo(line2, 50);
      line2 += "[AVT]";
    }
  }
  PadTo(line2, 69);
  line2 += "[F9]=Help";
  return page;
}

// The first 29 characters of a telephone field padded to 22.
Line PhoneColumn(std::string_view label, std::string_view phone) {
  Line line = label;
  line += phone;
  PadTo(line, 22);
  line.Truncate(29);
  return line;
}

StatusLines HistoryPage(DoorState& state) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  StatusLines page{PhoneColumn("Voice#: ", info.VoicePhone()), PhoneColumn("Data #: ", info.DataPhone())};
  // This label and "Times Called : " are both 15 long, so the values line up below each other when
  // both telephone columns are 22 wide.
  page.line1 += "Last Call    : ";
  page.line1 += info.LastCallTime().view();
  page.line1 += " on ";
  page.line1 += Date(state, info.LastCallDate()).view();
  page.line2 += "Times Called : ";
  page.line2 += Number(info.TimesCalled()).view();
  page.line1 += "  First Call : ";
  page.line1 += Date(state, info.FirstCallDate()).view();
  PadTo(page.line2, 47);
  page.line2 += "Age : ";
  page.line2 += Number(CallerAge(state)).view();
  PadTo(page.line2, 58);
  page.line2 += "Birthdate : ";
  page.line2 += Date(state, info.BirthDate()).view();
  return page;
}

StatusLines TransferPage(DoorState& state) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  StatusLines page;
  page.line1 = "UpLoads: ";
  page.line1 += Number(info.UploadK()).view();
  page.line1 += "k, ";
  page.line1 += Number(info.UploadFiles()).view();
  page.line1 += " files";
  PadTo(page.line1, 32);
  page.line1 += "Downloads: ";
  page.line1 += Number(info.DownloadK()).view();
  page.line1 += "k, ";
  page.line1 += Number(info.DownloadFiles()).view();
  page.line1 += " files";

  page.line2 = "Flags: (A):";
  page.line2 += FlagText(info.FlagsA()).view();
  page.line2 += "  (B):";
  page.line2 += FlagText(info.FlagsB()).view();
  page.line2 += "  (C):";
  page.line2 += FlagText(info.FlagsC()).view();
  page.line2 += "  (D):";
  page.line2 += FlagText(info.FlagsD()).view();
  return page;
}

StatusLines SystemPage(DoorState& state) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  StatusLines page;
  page.line1 = "Last Caller: ";
  page.line1 += info.LastCaller().view();
  page.line1 += "    Total System Calls : ";
  page.line1 += Number(info.SystemCalls()).view();
  PadTo(page.line1, 67);
  page.line1 += "[Time:";
  page.line1 += TimeText(*state.platform.clock, false, false).view();
  page.line1 += "]";

  // Only the value 1 counts as pending; with any other the stored time and level are not shown.
  if (info.EventPending() == 1) {
    page.line2 = "Next Event: ";
    page.line2 += info.EventTime().view();
    page.line2 += ", errlvl: ";
    page.line2 += Number(info.EventErrorLevel()).view();
  } else {
    page.line2 = "Next Event: none, errlvl: 0";
  }
  // Trimmed before the test, so that a comment of nothing but spaces adds no empty "Com:" to the
  // line.
  const Text<> comment = Trim(info.UserComment());
  if (!comment.empty()) {
    page.line2 += ", Com: ";
    page.line2 += comment.view();
  }
  return page;
}

StatusLines MessagePage(DoorState& state) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  StatusLines page;
  page.line1 = "Msgs posted    : ";
  page.line1 += Number(info.MsgsPosted()).view();
  PadTo(page.line1, 29);
  page.line1 += "Highread : ";
  page.line1 += Number(info.HighRead()).view();
  // The language name ends at column 64 when there is room for it.
  const Text<> language = state.text.Language.LanguageInfo.Name();
  // A name of 7 letters is padded to 58 and fills columns 58 to 64. If the high-read number
  // already reaches further, PadTo adds nothing and the name follows it directly.
  PadTo(page.line1, static_cast<std::uint8_t>(65 - language.size()));
  page.line1 += language.view();
  PadTo(page.line1, 67);
  page.line1 += "Group : ";
  page.line1 += Number(info.Group()).view();

  page.line2 = "Netmail credit : ";
  page.line2 += Number(info.NetmailCredit()).view();
  PadTo(page.line2, 29);
  page.line2 += "Handle   : ";
  page.line2 += info.UserHandle().view();
  return page;
}

StatusLines EmsiPage(DoorState& state) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  StatusLines page{kEmsiHeading, {}};
  // Without an EMSI handshake the heading stands alone over an empty second line.
  if (info.EmsiHandshake() == 0) return page;

  const Text<> text_b = info.EmsiTextB();
  page.line1 = kEmsiLabel;
  page.line1 += text_b.view();
  // The last word of line 1 goes on to line 2. The loop never eats into the
  // label: a text whose only spaces lie past the right edge must still end.
  Line moved;
  if (text_b.view().find(' ') != std::string_view::npos) {
    while (page.line1.size() > kEmsiLabel.size() && LastChar(page.line1) != ' ') {
      moved.Insert(0, std::string_view(&page.line1[page.line1.size() - 1], 1));
      page.line1.Truncate(page.line1.size() - 1);
    }
  }
  // EmsiTextA ends in column 78 when there is room for it.
  const Text<> text_a = info.EmsiTextA();
  page.line2 = kEmsiWrapLabel;
  page.line2 += moved.view();
  // A text of 10 characters is padded to 69 and fills columns 69 to 78.
  PadTo(page.line2, static_cast<std::uint8_t>(79 - text_a.size()));
  page.line2 += text_a.view();
  return page;
}

}  // namespace

// An empty result means there is no such page, and ShowStatusPage then leaves the screen, the
// window and StatusPage alone. Number 6 falls there along with 0 and those above 10.
std::optional<StatusLines> StatusPageText(DoorState& state, std::uint8_t page) {
  switch (page) {
    case 1:
      return CallPage(state);
    case 2:
      return HistoryPage(state);
    case 3:
      return TransferPage(state);
    case 4:
      return SystemPage(state);
    case 5:
      return MessagePage(state);
    case 7:
      return EmsiPage(state);
    case 8:
      return StatusLines{state.call.DoorInfoLine1, state.call.DoorInfoLine2};
    case 9:
      return StatusLines{state.call.HelpLine1, state.call.HelpLine2};
    case 10:
      // Two empty lines are still a page: padded to full width they become the spaces that clear
      // the status rows.
      return StatusLines{};
    default:
      return std::nullopt;
  }
}

}  // namespace tiva
