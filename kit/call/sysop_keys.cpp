/*
 * Carries out the sysop's hot keys on the running call. InstallSysopKeys puts one handler per scan
 * code into the table held by the door state, and each handler works on that same state. The two
 * prompts take over the status rows, read keys through WaitSysopKey and then redraw the page.
 * Handlers that draw on the status line leave it alone while it is locked, though the minute and
 * sysop-next keys still take effect.
 */
#include "kit/call/sysop_keys.h"

#include <array>
#include <random>
#include <utility>

#include "kit/bbsfiles/limits.h"
#include "kit/bbsfiles/page_stat.h"
#include "kit/call/call_monitor.h"
#include "kit/call/status_line.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/node/system_log.h"
#include "kit/term/link.h"
#include "kit/term/remote_codes.h"
#include "kit/term/write_direct.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::uint8_t kNoiseCeiling = 32;
constexpr char kBackspace = 0x08;
constexpr char kReturn = 0x0D;
constexpr char kEscape = 0x1B;
constexpr std::uint16_t kHighestSecurity = 65535;
constexpr std::uint8_t kPromptRow = kStatusRow1;
constexpr std::uint8_t kBlankRow = kStatusRow2;

// Codes that would make the caller's terminal or the control-code
// expander act instead of showing noise: the text codes, flow control
// (Ctrl-Q, Ctrl-S), Ctrl-X and the backtick.
bool RejectedNoise(std::uint8_t ch) {
  constexpr std::array<std::uint8_t, 12> kRejected = {0x01, 0x06, 0x0B, 0x0C, 0x11, 0x13,
                                                      0x16, 0x17, 0x18, 0x19, 0x1A, 0x60};
  for (const std::uint8_t r : kRejected) {
    if (ch == r) return true;
  }
  return false;
}

// Writes `line` padded to a full row on 0-based `row` in the status colours.
void WriteStatusRow(DoorState& state, std::uint8_t row, std::string_view line) {
  // The padding wipes what the row held before; without it a level going from 100 to 10 would
  // leave old characters behind the prompt.
  WriteDirect(state, 0, row, PadRightSpaces(line, kScreenColumns).view());
}

void ShowSecurityPrompt(DoorState& state, std::uint16_t value) {
  Text<80> line = "Enter new security: ";
  line += NumberToText(value);
  line += "_";
  WriteStatusRow(state, kPromptRow, line.view());
}

}  // namespace

std::uint8_t LineNoiseChar(const std::function<std::uint8_t()>& draw) {
  for (;;) {
    std::uint8_t ch = draw();
    // The third value stands even if it is above 32: draws of 200, 90 and 65 return 65.
    if (ch > kNoiseCeiling) ch = draw();
    if (ch > kNoiseCeiling) ch = draw();
    // A rejected code starts a whole new round, again with up to three draws.
    if (!RejectedNoise(ch)) return ch;
  }
}

void QuitToBbs(DoorState& /*state*/) { Halt(0); }

void SendLineNoise(DoorState& state) {
  // Static, so the engine is seeded once and later presses continue the sequence instead of
  // repeating it.
  static std::minstd_rand engine{std::random_device{}()};
  // The distribution is over int because the standard does not allow character-sized types here;
  // `draw` narrows the result.
  std::uniform_int_distribution<int> value(0, 254);
  const auto draw = [&] { return static_cast<std::uint8_t>(value(engine)); };
  for (int i = 0; i < kLineNoiseLength; ++i) {
    const char ch = static_cast<char>(LineNoiseChar(draw));
    Write(state, std::string_view(&ch, 1));
  }
}

void HangUp(DoorState& state) {
  // A local session has no line to drop, so it ends here.
  if (state.LocalMode) Halt(0);
  // The call monitor sees the line go and ends the call the normal way.
  SetDTR(state, false);
}

void LockOut(DoorState& state, const LockOutText& lock_out_text) {
  ExitInfoRecord& info = state.files.ExitInfo;
  info.SetSecurity(0);
  // From here on the call is ending: a caller who has gone meanwhile must
  // not cut the lock-out short before the drop file says so.
  state.Exiting = true;
  if (!state.LocalMode) ClearOutput(state);
  state.text.StopKeys.clear();
  if (!state.LocalMode) WaitOutputDrained(state);
  Write(state, "`a255:`a7:");
  ClearScreen(state);
  // An empty function is allowed and leaves the caller with just the cleared screen.
  if (lock_out_text) lock_out_text();
  LogLine(state, "User disconnected after lockout message.");
  // Bounded by the link's drain deadline; a gone caller ends it at once.
  WaitOutputDrained(state);
  // The remaining minutes are booked as used, so 20 used and 40 left become 60 and 0. This has to
  // come before the next line clears the minutes left.
  info.SetMinutesUsed(static_cast<std::uint16_t>(info.MinutesUsed() + info.MinutesLeft()));
  info.SetMinutesLeft(0);
  SetDTR(state, false);
  Halt(0);
}

void ToggleSysopNext(DoorState& state) {
  ExitInfoRecord& info = state.files.ExitInfo;
  info.SetSysopNext(info.SysopNext() == 0 ? 1 : 0);
  // The flag's tag is on page 1, so that page is drawn whichever one was showing.
  if (!state.call.StatusLineLocked) ShowStatusPage(state, 1 + kForceRedraw);
}

void GiveMinute(DoorState& state) {
  AdjustTime(state, 1);
  if (!state.call.StatusLineLocked) ShowStatusPage(state, 1);
}

void TakeMinute(DoorState& state) {
  // The minute is counted at once, whatever part of one had passed.
  state.call.Monitor.MinuteTicks = kTicksPerMinute;
  if (!state.call.StatusLineLocked) ShowStatusPage(state, 1);
  // Running the monitor now makes it count the full minute set above. Page 1 is already up by
  // then, so the monitor can refresh the minutes there.
  CallMonitor(state);
}

// Letters in `accepted` must be upper case, since the typed key is raised before the search. Other
// keys are read and dropped, hot keys included.
std::optional<char> WaitSysopKey(DoorState& state, std::string_view accepted) {
  Keyboard& keyboard = *state.platform.keyboard;
  for (;;) {
    while (keyboard.KeyWaiting()) {
      const Key key = keyboard.ReadKey();
      if (key.Extended()) continue;
      const char ch = static_cast<char>(key.ch);
      if (accepted.find(UpCaseChar(ch)) != std::string_view::npos) return ch;
    }
    if (state.platform.hangup_requested() || keyboard.Exhausted()) return std::nullopt;
    // Sleeping no longer than the next tick lets the loop notice a hang-up request even when no
    // key is pressed.
    Sleep(state, WakeOn::kLocalKeys, state.platform.clock->MillisecondsToNextTick());
  }
}

void PagingOptions(DoorState& state) {
  if (state.call.StatusLineLocked) return;
  const std::uint8_t saved_attr = state.output.CurrentAttr;
  state.output.CurrentAttr = StatusAttr(state);
  WriteStatusRow(state, kPromptRow, "Paging options: Paging Hours/Off/oN. (H/O/N)");
  WriteStatusRow(state, kBlankRow, "");
  // Restored before the wait, as both rows are already written and nothing more is drawn in the
  // status colours here.
  state.output.CurrentAttr = saved_attr;
  constexpr std::string_view kChoices = "HON";
  const std::optional<char> key = WaitSysopKey(state, "HON\x1B");
  // ESC is accepted but is not among the choices: its search would give npos, and adding 1 would
  // wrap to 0 and store that.
  if (key && *key != kEscape) {
    // The position in "HON" plus one is the stored value: H gives 1, O gives 2 and N gives 3.
    WritePageStat(state, static_cast<std::uint8_t>(kChoices.find(UpCaseChar(*key)) + 1));
  }
  RedrawStatusPage(state);
}

std::uint16_t SecurityAfterKey(std::uint16_t value, bool first, char key) {
  if (key == kReturn || key == kEscape) return value;
  // Backspace drops the last digit even as the first key, so 100 becomes 10 and can be edited
  // instead of retyped.
  if (key == kBackspace) return static_cast<std::uint16_t>(value / 10);
  if (first) value = 0;
  const unsigned extended = value * 10U + static_cast<unsigned>(key - '0');
  // A digit that would pass 65535 is ignored: 6553 followed by 6 stays 6553. The sum is made in
  // unsigned, so it cannot wrap before this test.
  return extended <= kHighestSecurity ? static_cast<std::uint16_t>(extended) : value;
}

void ChangeSecurity(DoorState& state) {
  if (state.call.StatusLineLocked) return;
  const std::uint8_t saved_attr = state.output.CurrentAttr;
  state.output.CurrentAttr = StatusAttr(state);
  std::uint16_t value = state.files.ExitInfo.Security();
  WriteStatusRow(state, kBlankRow, "");
  bool first = true;
  std::optional<char> key;
  do {
    ShowSecurityPrompt(state, value);
    key = WaitSysopKey(state, "0123456789\x08\x0D\x1B");
    if (key) value = SecurityAfterKey(value, first, *key);
    first = false;
  } while (key && *key != kReturn && *key != kEscape);
  // Only Return applies the level. After ESC, or when no key came and `key` is empty, the edited
  // value is dropped.
  if (key == kReturn) ApplySecurity(state, value);
  RedrawStatusPage(state);
  state.output.CurrentAttr = saved_attr;
}

void InstallSysopKeys(DoorState& state, LockOutText lock_out_text) {
  // The handlers keep a reference to `state`, so it must stay at the same address for as long as
  // the table is used.
  auto& table = state.call.SysopKeyTable;
  table[sysop_scan::kAltQ] = [&state] { QuitToBbs(state); };
  table[sysop_scan::kAltO] = [&state] { PagingOptions(state); };
  table[sysop_scan::kAltS] = [&state] { ChangeSecurity(state); };
  table[sysop_scan::kAltG] = [&state] { SendLineNoise(state); };
  table[sysop_scan::kAltH] = [&state] { HangUp(state); };
  table[sysop_scan::kAltL] = [&state, text = std::move(lock_out_text)] { LockOut(state, text); };
  table[sysop_scan::kAltN] = [&state] { ToggleSysopNext(state); };
  table[sysop_scan::kUp] = [&state] { GiveMinute(state); };
  table[sysop_scan::kDown] = [&state] { TakeMinute(state); };
}

}  // namespace tiva
