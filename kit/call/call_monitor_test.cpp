#include "kit/call/call_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/call/status_line.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/default_hooks.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/link.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class RecordingSink : public TextSink {
 public:
  void Write(std::string_view text) override { written += text; }
  std::string written;
};

// A started remote call with carrier on COM1, 21 December 2026 at
// 16:27:05, the system log in a scratch drive C:, and the monitor's first
// run (which only notes the tick count) done.
class CallMonitorTest : public ::testing::Test {
 protected:
  // The clock has to be set before the monitor runs at the end: that run notes the tick count from
  // which the tests' own ticks are measured.
  CallMonitorTest() {
    DetectEnvironment(state);
    t.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 50});
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    state.files.ConfigRa.SetLogFile("C:\\TIVA.LOG");
    state.files.ConfigRa.SetStatusFore(15);
    state.files.ConfigRa.SetStatusBack(1);
    state.files.ConfigRa.SetChatMarkFore(14);
    state.files.ConfigRa.SetChatMarkBack(4);
    state.DoorStarted = true;
    state.keys.InactivityEnabled = true;
    state.output.StdOut = &out;
    state.files.ExitInfo.SetMinutesLeft(60);
    state.call.TimeLeftHook = [this](std::uint16_t left) { DefaultTimeLeftHook(state, left); };
    SetComPort(state, 0);
    OpenLink(state);
    CallMonitor(state);
  }

  // The monitor's run after `ticks` more ticks; the exit code when it ended
  // the program, -1 when it did not.
  int RunAfter(std::uint32_t ticks) {
    if (ticks > 0) t.clock.Advance(ticks);
    try {
      CallMonitor(state);
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }

  // Takes the row first, while the screen's CharAt takes the column first. A cell never written
  // comes back as a zero byte, which tells an undrawn label from one made of spaces.
  std::string Row(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(t.screen.CharAt(c, row));
    return text;
  }

  std::string Log() const { return dir.Read("TIVA.LOG"); }

  TempDir dir;
  TestPlatform t;
  // Built from t.platform, so t has to be declared above it.
  HookedDoorState state{t.platform};
  RecordingSink out;
};

TEST_F(CallMonitorTest, TheCallerIsWarnedThreeTwoOneAndThenTheTimeIsUp) {
  state.files.ExitInfo.SetMinutesLeft(4);
  state.files.ExitInfo.SetMinutesUsed(10);
  const char* const kSaid[] = {
      "WARNING -- Time remaining: 3 minutes!\a\r\n",
      "WARNING -- Time remaining: 2 minutes!\a\r\n",
      "WARNING -- Time remaining: 1 minutes!\a\r\n",
  };
  for (const char* said : kSaid) {
    out.written.clear();
    EXPECT_EQ(RunAfter(kTicksPerMinute), -1) << said;
    EXPECT_EQ(out.written, said);
  }
  out.written.clear();
  EXPECT_EQ(RunAfter(kTicksPerMinute), 0);
  EXPECT_EQ(out.written, "Sorry, daily time limit exceeded -- call back tomorrow.\r\n");
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 0);
  EXPECT_EQ(state.files.ExitInfo.MinutesUsed(), 14);
  EXPECT_EQ(Log(), "") << "time up is no log event";
}

TEST_F(CallMonitorTest, MinutesAreCountedOnlyWhenAWholeOnePasses) {
  EXPECT_EQ(RunAfter(kTicksPerMinute - 1), -1);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 60);
  EXPECT_EQ(RunAfter(1), -1);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 59);
  EXPECT_EQ(state.call.Monitor.MinuteTicks, 0);
}

// 2184 ticks are 2 * 1092. The hook must run for each minute, with 9 and then 8, or a warning due
// at a skipped value would be lost.
TEST_F(CallMonitorTest, AGapOfTwoMinutesTakesBothInOneRun) {
  std::vector<std::uint16_t> seen;
  state.call.TimeLeftHook = [&](std::uint16_t left) { seen.push_back(left); };
  state.files.ExitInfo.SetMinutesLeft(10);
  EXPECT_EQ(RunAfter(2184), -1);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{9, 8}));
  EXPECT_EQ(state.call.Monitor.MinuteTicks, 0);
}

TEST_F(CallMonitorTest, TimeEndsAtZeroAndWhenTheCountWrapped) {
  struct Case {
    std::uint16_t left;
    int code;
  };
  // Each value stands before one minute is taken. 1 becomes 0 and ends the call; 2 becomes 1 and
  // goes on; 0 wraps to 65535, above kMinutesLeftWrapped, and ends it. 60001 becomes exactly
  // 60000, which is not above the limit, so the call goes on; 60002 becomes 60001 and ends it.
  const Case cases[] = {{1, 0}, {2, -1}, {0, 0}, {60001, -1}, {60002, 0}};
  for (const Case& c : cases) {
    state.files.ExitInfo.SetMinutesLeft(c.left);
    EXPECT_EQ(RunAfter(kTicksPerMinute), c.code) << c.left << " minutes left";
  }
}

TEST_F(CallMonitorTest, FrozenTimeStillCountsIdleTicks) {
  state.call.TimeFrozen = true;
  state.call.Monitor.MinuteTicks = 500;
  state.call.Monitor.IdleTicks = 7;
  // 3276 ticks pass: IdleTicks goes from 7 to 3283 while the 500 in MinuteTicks stay. Once time is
  // unfrozen, 1092 - 500 = 592 ticks finish the minute.
  EXPECT_EQ(RunAfter(3 * kTicksPerMinute), -1);
  EXPECT_EQ(state.call.Monitor.MinuteTicks, 500) << "the part of a minute already counted stays";
  EXPECT_EQ(state.call.Monitor.IdleTicks, 7 + 3 * kTicksPerMinute);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 60);
  state.call.TimeFrozen = false;
  state.keys.InactivityEnabled = false;
  EXPECT_EQ(RunAfter(kTicksPerMinute - 500), -1);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 59);
  EXPECT_EQ(state.call.Monitor.IdleTicks, 7 + 3 * kTicksPerMinute) << "idle time not counted";
}

TEST_F(CallMonitorTest, MidnightIsNotCounted) {
  t.clock.Set(DateTime{2026, 12, 21, 1, 23, 59, 59, 0});
  // A LastTick of 0 makes the next run a first run again, which only notes the count. Otherwise
  // the jump from 16:27 to 23:59 would be charged to the caller's 60 minutes.
  state.call.Monitor.LastTick = 0;
  CallMonitor(state);
  state.call.Monitor.MinuteTicks = kTicksPerMinute - 1;
  // Midnight is about 18 ticks away, so 100 ticks carry the count past it and back to a value
  // below 100. The run across midnight adds nothing to the 1091 ticks, and the single tick after
  // it completes the minute.
  EXPECT_EQ(RunAfter(100), -1);
  EXPECT_LT(t.clock.Ticks(), 100u);
  EXPECT_EQ(state.call.Monitor.MinuteTicks, kTicksPerMinute - 1);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 60);
  EXPECT_EQ(RunAfter(1), -1);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 59);
}

TEST_F(CallMonitorTest, ALostCarrierIsLoggedAndEndsTheCall) {
  t.serial.carrier = false;
  EXPECT_EQ(RunAfter(1), 0);
  EXPECT_EQ(Log(), "> 21-Dec 16:27:05 RA00 Carrier lost.\r\n");
  EXPECT_EQ(out.written, "") << "nothing is shown";
  EXPECT_EQ(t.serial.sent, "");
}

TEST_F(CallMonitorTest, AHangupSignalIsACarrierLoss) {
  // The signal ends the call in local mode too, and no tick has to pass first. Each round adds its
  // own log line.
  for (const bool local : {false, true}) {
    state.LocalMode = local;
    t.hangup_requested = true;
    EXPECT_EQ(RunAfter(0), 0) << (local ? "local" : "remote");
  }
  EXPECT_EQ(Log(), "> 21-Dec 16:27:05 RA00 Carrier lost.\r\n"
                   "> 21-Dec 16:27:05 RA00 Carrier lost.\r\n");
}

TEST_F(CallMonitorTest, ALocalLogonNeverEndsForLackOfCarrier) {
  state.LocalMode = true;
  CloseLink(state);
  SetComPort(state, kNoComPort);
  t.serial.carrier = false;
  for (int run = 0; run < 5; ++run) EXPECT_EQ(RunAfter(100), -1) << run;
  EXPECT_EQ(Log(), "");
}

TEST_F(CallMonitorTest, AdjustTimeNeverEndsTheCall) {
  state.files.ExitInfo.SetMinutesLeft(2);
  state.files.ExitInfo.SetMinutesUsed(30);
  std::vector<std::uint16_t> shown;
  state.files.ExitInfo.SetStatusPage(1);
  // Five steps down from 2 pass 1 and 0 and wrap to 65533, above kMinutesLeftWrapped, yet the call
  // goes on and no warning is written. Five steps up wrap back to 2 and undo the minutes used as
  // well.
  AdjustTime(state, -5);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), static_cast<std::uint16_t>(2 - 5));
  EXPECT_EQ(state.files.ExitInfo.MinutesUsed(), 35);
  EXPECT_EQ(state.call.Monitor.ShownTimeLeft, state.files.ExitInfo.MinutesLeft()) << "page 1 follows each step";
  EXPECT_EQ(out.written, "");
  AdjustTime(state, 5);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 2);
  EXPECT_EQ(state.files.ExitInfo.MinutesUsed(), 30);
  EXPECT_EQ(Row(24, 22, 10), "2 mins    ");
  // Taken down to 0, the call ends when the next minute passes.
  AdjustTime(state, -2);
  EXPECT_EQ(RunAfter(kTicksPerMinute), 0);
}

TEST_F(CallMonitorTest, PageOneShowsTheTimeAndTheChatLabel) {
  state.files.ExitInfo.SetStatusPage(1);
  state.output.CurrentAttr = 0x1E;
  EXPECT_EQ(RunAfter(0), -1);
  EXPECT_EQ(Row(24, 22, 10), "60 mins   ");
  EXPECT_EQ(t.screen.AttrAt(22, 24), 15 + 16 * 1);
  EXPECT_EQ(Row(24, 56, 12), std::string(12, '\0')) << "no label without a chat request";
  EXPECT_EQ(state.output.CurrentAttr, 0x1E);

  state.files.ExitInfo.SetWantsChat(1);
  EXPECT_EQ(RunAfter(0), -1);
  EXPECT_EQ(Row(24, 56, 12), "[WANTS CHAT]");
  // 0x80 is the blink bit of a text attribute: 14 + 64 + 128 = 0xCE.
  EXPECT_EQ(t.screen.AttrAt(56, 24), 14 + 16 * 4 + 0x80);
  EXPECT_EQ(state.output.CurrentAttr, 0x1E);

  state.files.ExitInfo.SetWantsChat(0);
  // The x is a marker that a redraw of the time field wipes out. Here the changed chat flag brings
  // the redraw though the minutes are the same; in the round after it nothing has changed and the
  // x stays.
  t.screen.PutCell(22, 24, 'x', 0);
  EXPECT_EQ(RunAfter(0), -1);
  EXPECT_EQ(Row(24, 22, 10), "60 mins   ");
  EXPECT_EQ(Row(24, 56, 12), "[WANTS CHAT]") << "removed only by the next full drawing";

  t.screen.PutCell(22, 24, 'x', 0);
  EXPECT_EQ(RunAfter(0), -1);
  EXPECT_EQ(Row(24, 22, 1), "x") << "nothing changed, nothing drawn";
}

TEST_F(CallMonitorTest, PageFourRedrawsItsClockAboutOnceAMinute) {
  state.call.TimeFrozen = true;  // no minute redraws of the whole page
  state.files.ExitInfo.SetStatusPage(4);
  EXPECT_EQ(RunAfter(0), -1);
  EXPECT_EQ(Row(23, 67, 12), "[Time:16:27]");
  EXPECT_EQ(t.screen.AttrAt(67, 23), 15 + 16 * 1);
  t.screen.PutCell(67, 23, 'x', 0);
  // The clock is due only when more than 1092 ticks have gone by, so the marker outlives this run
  // and goes on the 1093rd tick.
  EXPECT_EQ(RunAfter(kTicksPerMinute), -1);
  EXPECT_EQ(Row(23, 67, 1), "x");
  EXPECT_EQ(RunAfter(1), -1);
  EXPECT_EQ(Row(23, 67, 12), "[Time:16:28]");
}

TEST_F(CallMonitorTest, PageFourClockIsRedrawnAtOnceAfterMidnight) {
  state.call.TimeFrozen = true;
  state.files.ExitInfo.SetStatusPage(4);
  t.clock.Set(DateTime{2026, 12, 21, 1, 23, 59, 30, 0});
  EXPECT_EQ(RunAfter(0), -1);
  EXPECT_EQ(Row(23, 67, 12), "[Time:23:59]");
  // 600 ticks are about 33 seconds, less than the usual interval. The redraw comes because the
  // tick count has gone back since the last drawing.
  EXPECT_EQ(RunAfter(600), -1);
  EXPECT_EQ(Row(23, 67, 12), "[Time:00:00]");
}

TEST_F(CallMonitorTest, OtherPagesAreOnlyTouchedByTheMinuteRedraw) {
  state.files.ExitInfo.SetStatusPage(3);
  state.files.ExitInfo.SetWantsChat(1);
  const auto Cells = [this] {
    const auto cells = t.screen.Cells();
    return std::vector<std::uint8_t>(cells.begin(), cells.end());
  };
  const auto before = Cells();
  for (int run = 0; run < 5; ++run) EXPECT_EQ(RunAfter(100), -1);
  EXPECT_TRUE(before == Cells());
  EXPECT_EQ(RunAfter(kTicksPerMinute), -1);
  EXPECT_FALSE(before == Cells()) << "page 3 drawn in full";
  EXPECT_EQ(Row(23, 0, 9), "UpLoads: ");
}

TEST_F(CallMonitorTest, TheHooksOutputCanPollWithoutCountingTheMinuteTwice) {
  std::vector<std::uint16_t> seen;
  state.call.TimeLeftHook = [&](std::uint16_t left) {
    seen.push_back(left);
    // The minute's ticks must already be taken off when the hook runs; if not, this inner run
    // would find the minute still due and call the hook again.
    CallMonitor(state);  // as output written by the hook does
  };
  EXPECT_EQ(RunAfter(kTicksPerMinute), -1);
  EXPECT_EQ(seen, std::vector<std::uint16_t>{59});
}

TEST_F(CallMonitorTest, TheNextEventIsTheNearestOfWhatTheClockBrings) {
  struct Case {
    const char* what;
    bool started;
    bool frozen;
    bool inactivity;
    std::uint8_t page;
    std::uint16_t minute_ticks;
    std::uint16_t idle_ticks;
    std::uint32_t uncounted;
    std::uint32_t expected;
  };
  constexpr std::uint32_t kToLastTick = 0;  // however far the day's last tick is
  const Case cases[] = {
      {"the next minute", true, false, false, 1, 1000, 0, 0, 92},
      {"a minute just counted", true, false, false, 1, 0, 0, 0, 1092},
      {"ticks not yet counted bring it nearer", true, false, false, 1, 1000, 0, 30, 62},
      {"overdue", true, false, false, 1, 1000, 0, 200, 1},
      {"the inactivity check", true, true, true, 1, 0, 1090, 0, 3},
      {"the inactivity check before the minute", true, false, true, 1, 1000, 1090, 0, 3},
      // Due within a second of each other: one wake, at the later.
      {"the inactivity check a tick after the minute", true, false, true, 1, 1000, 1000, 0, 93},
      {"the inactivity check just before the minute", true, false, true, 1, 1000, 1010, 0, 92},
      {"nothing but midnight", true, true, false, 1, 0, 0, 0, kToLastTick},
      {"before the door started", false, false, true, 4, 1000, 1090, 0, kTicksPerDay},
  };
  for (const Case& c : cases) {
    state.DoorStarted = c.started;
    state.call.TimeFrozen = c.frozen;
    state.keys.InactivityEnabled = c.inactivity;
    state.files.ExitInfo.SetStatusPage(c.page);
    state.call.Monitor.MinuteTicks = c.minute_ticks;
    state.call.Monitor.IdleTicks = c.idle_ticks;
    state.call.Monitor.IdleMark = 0;
    state.call.Monitor.LastTick = static_cast<std::int32_t>(t.clock.Ticks());
    t.clock.Advance(c.uncounted);
    const std::uint32_t expected = c.expected == kToLastTick ? kTicksPerDay - 1 - t.clock.Ticks() : c.expected;
    EXPECT_EQ(TicksToNextEvent(state), expected) << c.what;
    state.call.Monitor.LastTick = static_cast<std::int32_t>(t.clock.Ticks());
  }
}

TEST_F(CallMonitorTest, SleepingUntilEachNextEventCountsEveryMinuteOnItsTick) {
  // Page 4's clock is due at its own times, between the minutes. (The
  // inactivity check belongs to the key poll, which this test leaves out.)
  state.keys.InactivityEnabled = false;
  state.files.ExitInfo.SetStatusPage(4);
  EXPECT_EQ(RunAfter(0), -1);
  std::uint32_t slept = 0;
  std::uint16_t left = state.files.ExitInfo.MinutesLeft();
  std::int32_t clock_mark = state.call.Monitor.ClockMark;
  int wakes = 0;
  // Minutes fall due at 1092, 2184, 3276 ticks and the clock at 1093, 2186, 3279, so the two drift
  // apart by a tick each round. The loop sleeps exactly as long as it is told and checks that
  // neither is met late. A wait of 0 would never bring it to its end, hence the check for at least
  // 1.
  while (slept < 5 * kTicksPerMinute) {
    const std::uint32_t ticks = TicksToNextEvent(state);
    ASSERT_GE(ticks, 1u);
    slept += ticks;
    ++wakes;
    ASSERT_EQ(RunAfter(ticks), -1);
    if (state.files.ExitInfo.MinutesLeft() != left) {
      EXPECT_EQ(slept % kTicksPerMinute, 0u) << "a minute counted late, at " << slept;
      left = state.files.ExitInfo.MinutesLeft();
    }
    if (state.call.Monitor.ClockMark != clock_mark) {
      EXPECT_EQ(state.call.Monitor.ClockMark - clock_mark, kTicksPerMinute + 1) << "the clock redrawn late";
      clock_mark = state.call.Monitor.ClockMark;
    }
  }
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 60 - slept / kTicksPerMinute);
  EXPECT_LE(wakes, 12) << "one wake per minute and one per clock redraw";
}

}  // namespace
}  // namespace tiva
