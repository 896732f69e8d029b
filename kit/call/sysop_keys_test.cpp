#include "kit/call/sysop_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/call/call_monitor.h"
#include "kit/call/status_line.h"
#include "kit/call/status_line_testing.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end_testing.h"
#include "kit/core/text_sink.h"
#include "kit/term/link.h"

namespace tiva {
namespace {

// Keeps one string per Write call, so a test can count the writes as well as compare their text.
// The text is copied because a view need not outlive the call.
struct Recording : TextSink {
  void Write(std::string_view text) override { writes.emplace_back(text); }
  std::vector<std::string> writes;
};

// A remote call on COM1 with the status line unlocked, the sysop's keys
// scripted (no key comes once they are used up), the log on drive C:.
class SysopKeysTest : public ::testing::Test {
 protected:
  SysopKeysTest() {
    DetectEnvironment(state());
    door_.test.environment.Set("TIVA_DRIVE_C", door_.dir.path());
    // Drive C: is mapped to the temporary directory, so the log written under this DOS path is the
    // TIVA.LOG that Log() reads back.
    state().files.ConfigRa.SetLogFile("C:\\TIVA.LOG");
    state().files.CurrentDir = door_.dir.path() + "/";
    state().DoorStarted = true;
    state().output.StdOut = &out_;
    state().files.ExitInfo.SetSecurity(100);
    state().files.ExitInfo.SetMinutesLeft(30);
    state().files.ExitInfo.SetMinutesUsed(10);
    door_.test.keyboard.scripted = true;
    SetComPort(state(), 0);
    OpenLink(state());
    // Needs the port chosen and the link opened first. This run gives the monitor its starting
    // tick count, so a run inside a test is not the first one.
    CallMonitor(state());
  }
  DoorState& state() { return door_.state; }
  std::string Log() const { return door_.dir.Read("TIVA.LOG"); }

  StatusDoor door_;
  Recording out_;
};

// A draw above 32 is replaced at most twice, and the third is kept whatever its size: 200, 201,
// 202 gives 202. A rejected code starts the whole round again: in 100, 200, 0x60, 4 the third draw
// would stand but is rejected, so a fourth is taken and gives 4.
TEST(LineNoiseTest, DrawsAgainAboveSpaceAndSkipsRejectedCodes) {
  struct Case {
    std::vector<std::uint8_t> draws;
    std::uint8_t result;
  };
  const Case cases[] = {
      {{5}, 5},
      {{32}, 32},
      {{200, 7}, 7},
      {{200, 201, 202}, 202},
      {{200, 201, 9}, 9},
      {{0x18, 3}, 3},
      {{0x60, 0x01, 0x06, 0x0B, 0x0C, 0x11, 0x13, 0x16, 0x17, 0x19, 0x1A, 2}, 2},
      {{100, 200, 0x60, 4}, 4},
      {{0}, 0},
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    // The bounds check in at() throws if more draws are taken than the case lists; comparing next
    // with the list's size afterwards catches too few.
    const std::uint8_t ch = LineNoiseChar([&] { return c.draws.at(next++); });
    EXPECT_EQ(ch, c.result) << int{c.draws[0]};
    EXPECT_EQ(next, c.draws.size()) << int{c.draws[0]};
  }
}

// Which characters come out is left open; only the number of writes, their one-byte size and the
// excluded codes are fixed.
TEST_F(SysopKeysTest, LineNoiseIsFiftyOneWritesOfAcceptedCharacters) {
  SendLineNoise(state());
  ASSERT_EQ(out_.writes.size(), 51U);
  for (const std::string& w : out_.writes) {
    ASSERT_EQ(w.size(), 1U);
    const auto ch = static_cast<std::uint8_t>(w[0]);
    EXPECT_LE(ch, 254);
    for (const std::uint8_t r : {0x01, 0x06, 0x0B, 0x0C, 0x11, 0x13, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x60}) {
      EXPECT_NE(ch, r);
    }
  }
}

TEST_F(SysopKeysTest, QuitEndsWithZero) {
  EXPECT_EQ(Ends([&] { QuitToBbs(state()); }).code, 0);
}

// Hanging up a remote call only drops DTR and returns. The call ends later, when the monitor finds
// the carrier gone, and that ending must not raise DTR again.
TEST_F(SysopKeysTest, HangUpLowersDtrOnceForARemoteCall) {
  HangUp(state());
  EXPECT_FALSE(door_.test.serial.dtr);
  int raised = 0;
  for (const std::string& call : door_.test.serial.calls) raised += call == "SetDtr(1)" ? 1 : 0;
  // Opening the link may itself have raised DTR, so the count so far is the baseline, not zero.
  const int raised_before = raised;
  door_.test.serial.carrier = false;
  EXPECT_EQ(Ends([&] { CallMonitor(state()); }).code, 0);
  raised = 0;
  for (const std::string& call : door_.test.serial.calls) raised += call == "SetDtr(1)" ? 1 : 0;
  EXPECT_EQ(raised, raised_before);
  EXPECT_NE(Log().find("Carrier lost."), std::string::npos);
}

TEST_F(SysopKeysTest, HangUpOfALocalCallEndsAtOnce) {
  state().LocalMode = true;
  EXPECT_EQ(Ends([&] { HangUp(state()); }).code, 0);
}

// The 30 minutes left are moved to the 10 already used, which makes 40, so the time taken away is
// recorded as spent. The callback that shows the lock-out text must run exactly once.
TEST_F(SysopKeysTest, LockOutTakesSecurityAndTimeAndLogs) {
  int shown = 0;
  EXPECT_EQ(Ends([&] { LockOut(state(), [&] { ++shown; }); }).code, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(state().files.ExitInfo.Security(), 0);
  EXPECT_EQ(state().files.ExitInfo.MinutesLeft(), 0);
  EXPECT_EQ(state().files.ExitInfo.MinutesUsed(), 40);
  EXPECT_FALSE(door_.test.serial.dtr);
  ASSERT_FALSE(out_.writes.empty());
  EXPECT_EQ(out_.writes[0], "`a255:`a7:");
  EXPECT_NE(Log().find("User disconnected after lockout message."), std::string::npos);
}

TEST_F(SysopKeysTest, LockOutCompletesWhenTheCallerHasGone) {
  door_.test.serial.carrier = false;
  door_.test.serial.transmit_empty = false;
  // The text shown polls as any output does; the gone caller must not end
  // the call before the lock-out is complete.
  EXPECT_EQ(Ends([&] { LockOut(state(), [&] { state().hooks.term.KeyPoll(); }); }).code, 0);
  EXPECT_EQ(state().files.ExitInfo.Security(), 0);
  EXPECT_EQ(state().files.ExitInfo.MinutesLeft(), 0);
  EXPECT_NE(Log().find("User disconnected after lockout message."), std::string::npos);
}

// The carrier is still up but the port never reports its output as sent, so this test finishes
// only if the wait gives up by itself.
TEST_F(SysopKeysTest, LockOutWaitForAStuckModemIsBounded) {
  door_.test.serial.transmit_empty = false;
  EXPECT_EQ(Ends([&] { LockOut(state(), {}); }).code, 0);
  EXPECT_EQ(state().files.ExitInfo.MinutesLeft(), 0);
}

// Unlocked, the toggle redraws the page and [SN] appears. Locked, the flag still changes but the
// page number stays at 2.
TEST_F(SysopKeysTest, SysopNextTogglesAndRedrawsOnlyWhenUnlocked) {
  ToggleSysopNext(state());
  EXPECT_EQ(state().files.ExitInfo.SysopNext(), 1);
  EXPECT_NE(door_.Row(kStatusRow2).find("[SN]"), std::string::npos);
  ToggleSysopNext(state());
  EXPECT_EQ(state().files.ExitInfo.SysopNext(), 0);
  state().call.StatusLineLocked = true;
  state().files.ExitInfo.SetStatusPage(2);
  ToggleSysopNext(state());
  EXPECT_EQ(state().files.ExitInfo.SysopNext(), 1);
  EXPECT_EQ(state().files.ExitInfo.StatusPage(), 2);
}

// A minute moves between the two counts, so their sum stays 40: up gives 31 and 9, down gives 29
// and 11. The lock does not stop the change; it only keeps page 3 from being replaced by page 1.
TEST_F(SysopKeysTest, UpAndDownMoveTheTimeByOneMinute) {
  struct Case {
    bool up;
    bool locked;
    std::uint16_t left, used;
  };
  const Case cases[] = {{true, false, 31, 9}, {true, true, 31, 9}, {false, false, 29, 11}, {false, true, 29, 11}};
  for (const Case& c : cases) {
    state().files.ExitInfo.SetMinutesLeft(30);
    state().files.ExitInfo.SetMinutesUsed(10);
    state().files.ExitInfo.SetStatusPage(3);
    state().call.StatusLineLocked = c.locked;
    state().call.Monitor.MinuteTicks = 500;
    c.up ? GiveMinute(state()) : TakeMinute(state());
    EXPECT_EQ(state().files.ExitInfo.MinutesLeft(), c.left) << c.up << c.locked;
    EXPECT_EQ(state().files.ExitInfo.MinutesUsed(), c.used) << c.up << c.locked;
    EXPECT_EQ(state().files.ExitInfo.StatusPage(), c.locked ? 3 : 1) << c.up << c.locked;
  }
  // Down discards the part of a minute already counted.
  EXPECT_EQ(state().call.Monitor.MinuteTicks, 0);
}

// Taking the last minute brings the time to 0; the door's hook hears of that 0 once before the
// call ends.
TEST_F(SysopKeysTest, DownAtOneMinuteEndsTheCall) {
  state().files.ExitInfo.SetMinutesLeft(1);
  std::vector<std::uint16_t> told;
  state().call.TimeLeftHook = [&](std::uint16_t left) { told.push_back(left); };
  EXPECT_EQ(Ends([&] { TakeMinute(state()); }).code, 0);
  EXPECT_EQ(told, std::vector<std::uint16_t>{0});
}

// The first digit replaces the old level and later ones are appended, so 100 becomes 1 and then
// 12. Backspace divides by ten even as the first key. A digit that would pass 65535 is ignored:
// 6553 takes a 5, but a 6 would make 65536 and leaves 6553.
TEST(SecurityKeyTest, EachKeyChangesTheLevelShown) {
  struct Case {
    std::uint16_t value;
    bool first;
    char key;
    std::uint16_t after;
  };
  const Case cases[] = {
      {100, true, '1', 1},      {1, false, '2', 12},       {100, true, '\b', 10},      {100, true, '\r', 100},
      {100, true, '\x1B', 100}, {6553, false, '5', 65535}, {65535, false, '0', 65535}, {6553, false, '6', 6553},
      {0, false, '\b', 0},      {0, false, '0', 0},        {65535, true, '9', 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecurityAfterKey(c.value, c.first, c.key), c.after) << c.value << " " << int{c.key};
  }
}

// Only Enter stores the level, so "12" without it leaves 100. In "655359" the last 9 does not fit
// and is dropped, and letters are skipped without ending the prompt.
TEST_F(SysopKeysTest, SecurityPromptEdgeCases) {
  struct Case {
    std::string keys;
    std::uint16_t security;
  };
  const Case cases[] = {
      {"12\r", 12},        {"\b\r", 10},   {"\x1B", 100}, {"65535\r", 65535},
      {"655359\r", 65535}, {"x1a2\r", 12}, {"", 100},     {"12", 100},
  };
  for (const Case& c : cases) {
    state().files.ExitInfo.SetSecurity(100);
    door_.test.keyboard.Type(c.keys);
    ChangeSecurity(state());
    EXPECT_EQ(state().files.ExitInfo.Security(), c.security) << c.keys;
    // Nothing typed may be left over, or it would run into the next case.
    EXPECT_TRUE(door_.test.keyboard.keys.empty()) << c.keys;
  }
}

TEST_F(SysopKeysTest, SecurityPromptIsDrawnAndTheColourPutBack) {
  state().output.CurrentAttr = 0x1E;
  // No Enter follows, so the prompt is abandoned; the page and the colour must come back on this
  // way out too.
  door_.test.keyboard.Type("7");
  ChangeSecurity(state());
  // The page shown before is back once the prompt is done.
  EXPECT_EQ(door_.Row(kStatusRow1).substr(0, 10), "Joe Caller");
  EXPECT_EQ(state().output.CurrentAttr, 0x1E);
}

TEST_F(SysopKeysTest, PagingOptionsWritePageStat) {
  struct Case {
    std::string keys;
    std::string page_stat;
  };
  const Case cases[] = {{"h", "1\r\n"}, {"O", "2\r\n"}, {"xn", "3\r\n"}, {"\x1Bn", "3\r\n"}, {"", "3\r\n"}};
  for (const Case& c : cases) {
    // Setting the file back to 3 keeps a case from passing on what the previous one wrote.
    door_.dir.Write("PageStat.RA", "3\r\n");
    door_.test.keyboard.Type(c.keys);
    PagingOptions(state());
    EXPECT_EQ(door_.dir.Read("PageStat.RA"), c.page_stat) << c.keys;
  }
  // The page drawn afresh shows the new setting.
  door_.test.keyboard.Type("o");
  PagingOptions(state());
  EXPECT_NE(door_.Row(kStatusRow1).find("[PAGE OFF]"), std::string::npos);
}

TEST_F(SysopKeysTest, PromptsDoNothingWhileTheStatusLineIsLocked) {
  state().call.StatusLineLocked = true;
  door_.test.keyboard.Type("5\r");
  ChangeSecurity(state());
  PagingOptions(state());
  EXPECT_EQ(state().files.ExitInfo.Security(), 100);
  EXPECT_EQ(door_.dir.Read("PageStat.RA"), "3\r\n");
  // Both typed keys are still waiting, which shows that neither prompt read the keyboard.
  EXPECT_EQ(door_.test.keyboard.keys.size(), 2U);
}

TEST_F(SysopKeysTest, PromptsGiveUpOnHangUpAndDoNotRunTheMonitor) {
  // With scripting off, running out of scripted keys cannot be what ends the prompts; the hang-up
  // request has to. The carrier is down as well, so a monitor run from inside a prompt would show
  // up in the log.
  door_.test.keyboard.scripted = false;
  door_.test.hangup_requested = true;
  door_.test.serial.carrier = false;
  ChangeSecurity(state());
  PagingOptions(state());
  EXPECT_EQ(state().files.ExitInfo.Security(), 100);
  EXPECT_EQ(Log().find("Carrier lost."), std::string::npos);
}

// The caller's input offers a different level, 5, and must stay unread on the port, or a remote
// user could answer the sysop's prompt.
TEST_F(SysopKeysTest, PromptsReadOnlyTheSysopsKeys) {
  door_.test.serial.incoming = "5\r";
  door_.test.keyboard.Type("7\r");
  ChangeSecurity(state());
  EXPECT_EQ(state().files.ExitInfo.Security(), 7);
  EXPECT_EQ(door_.test.serial.incoming, "5\r");
}

TEST_F(SysopKeysTest, KeysActAndShowWhileOutputWaitsForRoom) {
  // The caller has stopped reading: each tick of the wait runs the poll.
  InstallSysopKeys(state(), {});
  state().call.SysopKeysEnabled = true;
  ASSERT_TRUE(door_.test.serial.output_wait);
  door_.test.keyboard.PressExtended(sysop_scan::kUp);
  EXPECT_TRUE(door_.test.serial.output_wait(55));
  EXPECT_EQ(state().files.ExitInfo.MinutesLeft(), 31);
  EXPECT_NE(door_.Row(24).find("31 mins"), std::string::npos) << door_.Row(24);
  // The hang-up lowers DTR there and then; the carrier's end follows.
  door_.test.keyboard.PressExtended(sysop_scan::kAltH);
  EXPECT_TRUE(door_.test.serial.output_wait(110));
  EXPECT_FALSE(door_.test.serial.dtr);
  door_.test.serial.carrier = false;
  EXPECT_EQ(Ends([&] { (void)door_.test.serial.output_wait(165); }).code, 0);
  EXPECT_NE(Log().find("Carrier lost."), std::string::npos);
}

TEST_F(SysopKeysTest, InstalledOnTheirScanCodesOnly) {
  // Emptied first, so that only entries set by InstallSysopKeys are found.
  for (auto& handler : state().call.SysopKeyTable) handler = nullptr;
  InstallSysopKeys(state(), {});
  std::vector<int> installed;
  for (int scan = 0; scan < static_cast<int>(kSysopKeyCount); ++scan) {
    if (state().call.SysopKeyTable[static_cast<std::size_t>(scan)]) installed.push_back(scan);
  }
  // The scan runs upwards, so the expected codes must be listed in ascending order.
  EXPECT_EQ(installed, (std::vector<int>{0x10, 0x18, 0x1F, 0x22, 0x23, 0x26, 0x31, 0x48, 0x50}));
}

}  // namespace
}  // namespace tiva
