#include "kit/call/call_monitor.h"

#include <algorithm>
#include <string>

#include "kit/call/status_line.h"
#include "kit/call/status_pages.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/node/system_log.h"
#include "kit/term/link.h"
#include "kit/term/write_direct.h"
#include "kit/util/date_time_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::string_view kCarrierLostLog = "Carrier lost.";

// Where page 1 shows the minutes left and page 4 its clock.
constexpr std::uint8_t kTimeLeftWidth = 10;
constexpr std::uint8_t kClockColumn = 67;

constexpr std::uint8_t kStatusPageClock = 4;

// Events of the monitor this close together are taken in one wake.
constexpr std::uint32_t kJoinedEventTicks = 18;

void EndIfCallGone(DoorState& state) {
  // A hang-up or termination signal from the host ends the call like a lost
  // carrier, local calls included: the process has been told to end, and
  // this way the drop file is still written back.
  const bool hangup = state.platform.hangup_requested();
  if (!hangup && (state.LocalMode || CarrierPresent(state))) return;
  LogLine(state, kCarrierLostLog);
  Halt(0);
}

void CountMinutes(DoorState& state) {
  CallMonitorState& monitor = state.call.Monitor;
  while (monitor.MinuteTicks >= kTicksPerMinute) {
    // Taken off before the hook runs: its output polls, which runs the
    // monitor again, and that run must not count this minute once more.
    monitor.MinuteTicks = static_cast<std::uint16_t>(monitor.MinuteTicks - kTicksPerMinute);
    ExitInfoRecord& info = state.files.ExitInfo;
    info.SetMinutesLeft(static_cast<std::uint16_t>(info.MinutesLeft() - 1));
    info.SetMinutesUsed(static_cast<std::uint16_t>(info.MinutesUsed() + 1));
    if (state.call.TimeLeftHook) state.call.TimeLeftHook(info.MinutesLeft());
    RedrawStatusPage(state);
    const std::uint16_t left = state.files.ExitInfo.MinutesLeft();
    if (left == 0 || left > kMinutesLeftWrapped) Halt(0);
  }
}

void RefreshTimeLeft(DoorState& state) {
  CallMonitorState& monitor = state.call.Monitor;
  const std::uint16_t left = state.files.ExitInfo.MinutesLeft();
  const bool wants_chat = state.files.ExitInfo.WantsChat() != 0;
  Text<> field = NumberToText(left);
  field += " mins ";
  WriteDirect(state, kTimeLeftColumn, kStatusRow2, PadRightSpaces(field, kTimeLeftWidth).view());
  state.output.CurrentAttr = ChatMarkAttr(state);
  // A label already shown stays until page 1 is next drawn in full.
  if (wants_chat) WriteDirect(state, kWantsChatColumn, kStatusRow2, kWantsChatLabel);
  monitor.ShownTimeLeft = left;
  monitor.ShownWantsChat = wants_chat;
}

void RefreshClock(DoorState& state, std::int32_t now) {
  state.call.Monitor.ClockMark = now;
  Text<> clock = "[Time:";
  clock += TimeText(*state.platform.clock, false, false).view();
  clock += "]";
  WriteDirect(state, kClockColumn, kStatusRow1, clock.view());
}

void RefreshStatus(DoorState& state) {
  const CallMonitorState& monitor = state.call.Monitor;
  const std::uint8_t page = state.files.ExitInfo.StatusPage();
  bool page1_stale = false;
  bool clock_stale = false;
  std::int32_t now = 0;
  if (page == 1) {
    page1_stale = state.files.ExitInfo.MinutesLeft() != monitor.ShownTimeLeft ||
                  (state.files.ExitInfo.WantsChat() != 0) != monitor.ShownWantsChat;
  } else if (page == kStatusPageClock) {
    now = static_cast<std::int32_t>(state.platform.clock->Ticks());
    // Below the mark means midnight has passed: the clock is redrawn at once.
    clock_stale = now < monitor.ClockMark || now - monitor.ClockMark > kTicksPerMinute;
  }
  // Most runs find nothing to do and touch nothing else.
  if (!page1_stale && !clock_stale) return;

  const std::uint8_t saved_attr = state.output.CurrentAttr;
  state.output.CurrentAttr = StatusAttr(state);
  if (page1_stale) RefreshTimeLeft(state);
  if (clock_stale) RefreshClock(state, now);
  state.output.CurrentAttr = saved_attr;
}

}  // namespace

void CountTicks(DoorState& state) {
  CallMonitorState& monitor = state.call.Monitor;
  const auto now = static_cast<std::int32_t>(state.platform.clock->Ticks());
  if (now > monitor.LastTick && monitor.LastTick > 0) {
    // Taken as 16 bits, as both counters are.
    const auto ticks = static_cast<std::uint16_t>(now - monitor.LastTick);
    if (state.keys.InactivityEnabled) monitor.IdleTicks = static_cast<std::uint16_t>(monitor.IdleTicks + ticks);
    if (!state.call.TimeFrozen) monitor.MinuteTicks = static_cast<std::uint16_t>(monitor.MinuteTicks + ticks);
  }
  monitor.LastTick = now;
}

std::uint32_t TicksToNextEvent(DoorState& state) {
  constexpr std::uint32_t kNothingDue = kTicksPerDay;
  if (!state.DoorStarted || state.Exiting) return kNothingDue;
  const CallMonitorState& monitor = state.call.Monitor;
  const auto now = static_cast<std::int32_t>(state.platform.clock->Ticks());
  // Ticks the next run will add to the counts before it looks at them.
  const std::int32_t uncounted = now > monitor.LastTick && monitor.LastTick > 0 ? now - monitor.LastTick : 0;
  const auto left_after = [uncounted](std::int32_t due_in) -> std::uint32_t {
    return due_in - uncounted < 1 ? 1 : static_cast<std::uint32_t>(due_in - uncounted);
  };
  std::uint32_t due = kTicksPerDay - 1 - static_cast<std::uint32_t>(now);
  std::uint32_t minute_due = kNothingDue;
  std::uint32_t idle_due = kNothingDue;
  if (!state.call.TimeFrozen) minute_due = left_after(kTicksPerMinute - monitor.MinuteTicks);
  if (state.keys.InactivityEnabled) {
    // The check acts once more than a minute has gone since its mark.
    const auto idle = static_cast<std::uint16_t>(monitor.IdleTicks - monitor.IdleMark);
    idle_due = left_after(kTicksPerMinute + 1 - idle);
  }
  // Both come once a minute, mostly a tick or two apart: one wake does
  // both, a moment after the earlier was due (a late count loses nothing).
  const std::uint32_t apart = minute_due > idle_due ? minute_due - idle_due : idle_due - minute_due;
  if (minute_due != kNothingDue && idle_due != kNothingDue && apart <= kJoinedEventTicks) {
    minute_due = idle_due = std::max(minute_due, idle_due);
  }
  due = std::min({due, minute_due, idle_due});
  if (state.files.ExitInfo.StatusPage() == kStatusPageClock) {
    const std::int32_t since_drawn = now - monitor.ClockMark;
    due = std::min<std::uint32_t>(due, since_drawn < 0 ? 1 : std::max(1, kTicksPerMinute + 1 - since_drawn));
  }
  return std::max<std::uint32_t>(due, 1);
}

void CallMonitor(DoorState& state) {
  CountTicks(state);
  EndIfCallGone(state);
  CountMinutes(state);
  RefreshStatus(state);
}

void AdjustTime(DoorState& state, std::int16_t minutes) {
  int steps = minutes;
  ExitInfoRecord& info = state.files.ExitInfo;
  while (steps != 0) {
    const int step = steps < 0 ? -1 : 1;
    info.SetMinutesUsed(static_cast<std::uint16_t>(info.MinutesUsed() - step));
    info.SetMinutesLeft(static_cast<std::uint16_t>(info.MinutesLeft() + step));
    steps -= step;
    // Shows the new time on page 1 at once.
    CallMonitor(state);
  }
}

}  // namespace tiva
