/*
 * Turns the one character that followed Ctrl-K into the text to insert, taken from the exit info,
 * the clock, the node number or the two count files. Codes that act on the link or the screen do
 * so here and return nothing, after asking the context whether they may. Three others only mark a
 * buffer in the shared control-code state, so that the characters after them are collected instead
 * of shown.
 */
#include "kit/text/ctrl_k_codes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "kit/node/dates.h"
#include "kit/term/link.h"
#include "kit/term/remote_codes.h"
#include "kit/text/code_info_files.h"
#include "kit/util/date_time_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::string_view kArmed = "x";
constexpr std::size_t kShortDayName = 3;

// Shown as the BBS shows its 32-bit numbers; only the user count, taken
// from a file's size, could pass their range.
Text<> Number(std::int64_t value) {
  const std::int64_t shown = std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max());
  return NumberToText(static_cast<std::int32_t>(shown));
}

// Without the file there are no messages to count.
Text<> MsgInfoNumber(DoorState& state, std::uint16_t MsgInfoCounts::*which) {
  const std::optional<MsgInfoCounts> counts = ReadMsgInfo(state);
  return counts ? Number((*counts).*which) : Text<>("0");
}

Text<> UserCount(DoorState& state) {
  const std::uint64_t count = UserRecordCount(state).value_or(0);
  // Capped while still unsigned: a count above the signed 64-bit range would turn negative in the
  // cast, and Number caps only the top.
  return Number(static_cast<std::int64_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::int32_t>::max())));
}

Text<> Today(DoorState& state) { return DayName(state, state.platform.clock->Now().day_of_week); }

}  // namespace

Text<> CtrlKCode(CodeContext& context, std::uint8_t code) {
  DoorState& state = context.state;
  ControlCodeState& codes = context.codes;
  const ExitInfoRecord& info = state.files.ExitInfo;
  switch (UpCaseChar(static_cast<char>(code))) {
    case '1':
      return Number(info.NumberK1());
    case '2':
      return Number(info.NumberK2());
    case 'A':
      return Number(info.SystemCalls());
    case 'B':
      return info.LastCaller();
    case 'C':
      // The letters do not follow the file's order: with 500, 20 and 7 stored, C shows 7, D 500
      // and E 20.
      return MsgInfoNumber(state, &MsgInfoCounts::third);
    case 'D':
      return MsgInfoNumber(state, &MsgInfoCounts::first);
    case 'E':
      return MsgInfoNumber(state, &MsgInfoCounts::second);
    case 'F':
      return Number(info.NumberKF());
    case 'G':
      return Today(state);
    case 'H':
      return UserCount(state);
    case 'I':
      return TimeText(*state.platform.clock, false, false);
    case 'J':
      return FormatDate(state, DateText(*state.platform.clock), date_format::kCallers);
    case 'M':
      // Stored unsigned but read as signed, so 65533 is passed on as -3 instead of a huge count.
      return NumberToText(static_cast<std::int16_t>(info.MinutesUsed()));
    case 'N':
      return "00";
    case 'O':
      return Number(info.MinutesLeft());
    case 'P':
      return "00";
    case 'R':
      return Number(info.Speed());
    case 'S':
      // The view points into a temporary that lives until the returned text is built.
      return Today(state).view().substr(0, kShortDayName);
    case 'V':
      return info.EventTime();
    case 'W':
      return PadLeft(NumberToText(state.NodeNumber), 2, '0');
    case 'X':
      // A refused hang-up still returns empty text, so the code vanishes from the output either
      // way.
      if (context.MayTakeGuardedAction() && !state.LocalMode) SetDTR(state, false);
      return {};
    case '[':
      codes.HexColourBuffer = kArmed;
      return {};
    case '\\':
      if (context.Acting()) ClearToEol(state);
      return {};
    case ']':
      codes.PromptNumberBuffer = kArmed;
      return {};
    case '!':
      codes.FileNameBuffer = kArmed;
      return {};
    default:
      return {};
  }
}

}  // namespace tiva
