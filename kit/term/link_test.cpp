#include "kit/term/link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/serial_port_factory.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Keeps one entry per Write call, so a test can tell the halting line and the bells apart as two
// writes.
struct RecordingSink : TextSink {
  void Write(std::string_view text) override { written.push_back(std::string(text)); }
  std::vector<std::string> written;
};

struct LinkTest : ::testing::Test {
  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink out;
  std::string hooked;

  // StartLink opens nothing for a caller without a name, so one is set here; DorInfoPort 1 becomes
  // port 0.
  LinkTest() {
    state.output.StdOut = &out;
    state.MultitaskerPresent = true;
    state.files.ExitInfo.SetUserName("Ann Caller");
    state.files.ExitInfo.SetSpeed(2400);
    state.files.DorInfoPort = 1;
  }
  // Must run before a test sets LocalMode, or StartLink would return without opening. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void Open() {
    StartLink(state);
    ASSERT_TRUE(t.serial.open);
    t.serial.calls.clear();
  }
  // Installing a hook also changes the path of SendText: it then goes through SendChar for each
  // character instead of sending one block.
  void HookSends() {
    state.link.SendHook = [this](std::uint8_t ch) { hooked += static_cast<char>(ch); };
  }
  // Runs `action`, which must end the program; returns its exit code.
  template <typename Action>
  int EndCode(Action action) {
    try {
      action();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    // A fatal assertion cannot be used in a function that returns a value; the -1 makes the
    // caller's comparison with 0 fail as well.
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
};

// StartLink is not called, so ComPort keeps its initial kNoComPort. SendChar runs the hook before
// it asks for the carrier, which is why "hi" is hooked though the status is 0.
TEST_F(LinkTest, WithoutAPortNothingReachesTheDriver) {
  HookSends();
  EXPECT_EQ(kNoComPort, state.link.ComPort);
  OpenLink(state);
  CloseLink(state);
  SendText(state, "hi");
  SetDTR(state, false);
  ClearOutput(state);
  WaitOutputDrained(state);
  EXPECT_EQ(0, LinkStatus(state));
  EXPECT_FALSE(CharWaiting(state));
  EXPECT_FALSE(CarrierPresent(state));
  EXPECT_EQ(0, ReceiveChar(state));
  EXPECT_TRUE(t.opened_ports.empty());
  EXPECT_TRUE(t.serial.calls.empty());
  EXPECT_EQ("", t.serial.sent);
  EXPECT_EQ("hi", hooked) << "the hook sees every character even without a port";
}

TEST_F(LinkTest, LocalLogonsDoNotOpenTheLink) {
  state.LocalMode = true;
  StartLink(state);
  // Back to a remote logon, so that only the empty name can keep the link closed.
  state.LocalMode = false;
  state.files.ExitInfo.SetUserName("");
  StartLink(state);
  EXPECT_EQ(kNoComPort, state.link.ComPort);
  EXPECT_TRUE(t.opened_ports.empty());
}

TEST_F(LinkTest, DropFilePortCountsFromOne) {
  state.files.DorInfoPort = 2;
  StartLink(state);
  EXPECT_EQ(1, state.link.ComPort);
  EXPECT_EQ(std::vector<int>{1}, t.opened_ports);
  EXPECT_EQ(std::vector<std::string>{"Init"}, t.serial.calls);
}

TEST_F(LinkTest, FailedInitSaysSoRingsAndEnds) {
  t.serial.init_result = 0;
  EXPECT_EQ(0, EndCode([&] { StartLink(state); }));
  EXPECT_EQ((std::vector<std::string>{"Unable to initialize fossil driver!!\r\n", "\a\a\a"}), out.written);
  // The port object is dropped while ComPort stays 0; the operations below do nothing because of
  // the missing object, so no Deinit follows the Init.
  EXPECT_EQ(nullptr, state.link.Port);
  // The exit handler still asks for carrier and closes the link: harmless.
  EXPECT_FALSE(CarrierPresent(state));
  CloseLink(state);
  EXPECT_EQ(std::vector<std::string>{"Init"}, t.serial.calls);
}

TEST_F(LinkTest, DropFilePortZeroFindsNoPort) {
  // The host's own factory: COM1 is set up, but port FFFFh is no COM port.
  t.environment.Set("TIVA_COM1", "stdio");
  t.platform.open_serial_port = [this](int port) { return OpenSerialPortFromSettings(port, t.environment); };
  // 0 - 1 is cast to 16 bits and gives FFFFh. That is not kNoComPort, with which OpenLink would
  // return quietly instead of ending the program.
  state.files.DorInfoPort = 0;
  EXPECT_EQ(0, EndCode([&] { StartLink(state); }));
  EXPECT_EQ(0xFFFF, state.link.ComPort);
  ASSERT_FALSE(out.written.empty());
  EXPECT_EQ("Unable to initialize fossil driver!!\r\n", out.written.front());
}

// Here no port object is made at all, so the ending is reached without an Init.
TEST_F(LinkTest, PortWithoutSettingFails) {
  t.serial_port_configured = false;
  EXPECT_EQ(0, EndCode([&] { StartLink(state); }));
  EXPECT_EQ("Unable to initialize fossil driver!!\r\n", out.written.front());
}

// The sysop reads why the port could not be opened: the setting's problem
// or the port's own reason, on the error stream before the door's message,
// and in the system log once Config.RA has named one.
TEST_F(LinkTest, AFailureIsExplainedOnTheErrorStreamAndInTheLog) {
  struct Case {
    bool configured;
    const char* reason;
    bool config_read;
    const char* problem;
  };
  const Case cases[] = {
      {false, "", true, "TIVA_COM1 is not set"},
      {true, "No such file or directory", true, "TIVA_COM1=fake: No such file or directory"},
      {true, "", true, "TIVA_COM1=fake: the port does not answer"},
      {true, "Bad file descriptor", false, "TIVA_COM1=fake: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> logged;
    state.hooks.core.Log = [&logged](std::string_view text) { logged.emplace_back(text); };
    state.HostNotices.clear();
    state.link.Port.reset();
    t.serial_port_configured = c.configured;
    t.serial.init_result = 0;
    t.serial.failure_reason = c.reason;
    state.files.ConfigRead = c.config_read;
    EXPECT_EQ(0, EndCode([&] { StartLink(state); }));
    EXPECT_EQ((std::vector<std::string>{c.problem, "Unable to initialize fossil driver!!"}), state.HostNotices);
    EXPECT_EQ(c.config_read ? std::vector<std::string>{c.problem} : std::vector<std::string>{}, logged);
  }
}

// Told to end while the door waits for its first caller, the door ends as
// before its start: no message, and DoorStarted cleared so that the exit
// handler leaves the drop file alone.
TEST_F(LinkTest, AHangUpWhileThePortFirstOpensEndsAsBeforeTheStart) {
  state.DoorStarted = true;
  // Both are needed: OpenLink asks about a hang-up only after Init has failed, and then before it
  // reports any problem.
  t.serial.init_result = 0;
  t.hangup_requested = true;
  EXPECT_EQ(0, EndCode([&] { StartLink(state); }));
  EXPECT_FALSE(state.DoorStarted);
  EXPECT_TRUE(out.written.empty());
  EXPECT_TRUE(state.HostNotices.empty());
}

// Reopening after a program run is no start: a port that fails then is
// reported as any other, hang-up or not.
TEST_F(LinkTest, AReopenThatFailsIsReportedEvenAfterAHangUp) {
  state.DoorStarted = true;
  Open();
  // Closing keeps the port object, so the OpenLink below is no first open and does not ask about
  // the hang-up.
  CloseLink(state);
  t.serial.init_result = 0;
  t.hangup_requested = true;
  EXPECT_EQ(0, EndCode([&] { OpenLink(state); }));
  EXPECT_TRUE(state.DoorStarted);
  ASSERT_FALSE(out.written.empty());
  EXPECT_EQ("Unable to initialize fossil driver!!\r\n", out.written.front());
}

TEST_F(LinkTest, SendCharChecksInOrder) {
  Open();
  HookSends();
  struct Case {
    bool remote_off, carrier, local_mode;
    const char* hooked;
    const char* sent;
  };
  const Case cases[] = {
      {false, true, false, "x", "x"},
      {true, true, false, "", ""},     // RemoteOff: not even the hook
      {false, false, false, "x", ""},  // no carrier: the hook only
      {false, true, true, "x", ""},    // local mode: the hook only
  };
  for (const Case& c : cases) {
    hooked.clear();
    t.serial.sent.clear();
    state.link.RemoteOff = c.remote_off;
    t.serial.carrier = c.carrier;
    state.LocalMode = c.local_mode;
    SendChar(state, 'x');
    EXPECT_EQ(c.hooked, hooked) << c.remote_off << c.carrier << c.local_mode;
    EXPECT_EQ(c.sent, t.serial.sent) << c.remote_off << c.carrier << c.local_mode;
  }
}

// The hook runs before the carrier test of the same character, so a carrier dropped at the c
// already holds back the c: "ab" is sent, not "abc".
TEST_F(LinkTest, SendTextTestsCarrierForEveryCharacter) {
  Open();
  state.link.SendHook = [this](std::uint8_t ch) {
    if (ch == 'c') t.serial.carrier = false;
  };
  SendText(state, "abcd");
  EXPECT_EQ("ab", t.serial.sent);
}

TEST_F(LinkTest, ReceivingFollowsTheStatusAndRemoteOff) {
  Open();
  EXPECT_FALSE(CharWaiting(state));
  EXPECT_EQ(0, ReceiveChar(state));
  t.serial.incoming = "k";
  // RemoteOff hides the waiting character but does not take it; the k is still there once
  // RemoteOff is cleared.
  state.link.RemoteOff = true;
  EXPECT_FALSE(CharWaiting(state));
  state.link.RemoteOff = false;
  EXPECT_TRUE(CharWaiting(state));
  EXPECT_EQ('k', ReceiveChar(state));
}

TEST_F(LinkTest, DrainReturnsAtOnceWhenEmptyOrWithoutCarrier) {
  Open();
  WaitOutputDrained(state);
  t.serial.transmit_empty = false;
  t.serial.carrier = false;
  WaitOutputDrained(state);
  EXPECT_TRUE(t.waiter.calls.empty());
  // Pushes are not entered in this log, so an empty one means that nothing was purged and DTR was
  // left alone.
  EXPECT_TRUE(t.serial.calls.empty());
}

TEST_F(LinkTest, DrainWaitsReleasingTimeSlices) {
  Open();
  t.serial.transmit_empty = false;
  t.serial.wake_fds = {42};
  t.waiter.on_wait = [this] {
    // The current wait is already counted when on_wait runs, so the third wait empties the
    // transmitter and no fourth follows.
    if (t.waiter.calls.size() == 3) t.serial.transmit_empty = true;
  };
  WaitOutputDrained(state);
  ASSERT_EQ(3u, t.waiter.calls.size());
  EXPECT_EQ(std::vector<int>{42}, t.waiter.calls[0].fds) << "the wait wakes on the link";
  EXPECT_TRUE(t.serial.calls.empty());
}

TEST_F(LinkTest, DrainLooksAgainSoonAfterThePushThenLessOften) {
  Open();
  t.serial.transmit_empty = false;
  t.waiter.on_wait = [this] {
    if (t.waiter.calls.size() == 9) t.serial.transmit_empty = true;
  };
  WaitOutputDrained(state);
  std::vector<std::int64_t> timeouts;
  for (const FakeWaiter::Call& call : t.waiter.calls) timeouts.push_back(call.timeout_us);
  // Doubling from a tenth of a millisecond, never past the next tick (the
  // fake clock counts whole milliseconds, so the first eight waits let 30 ms
  // pass and the 55 ms tick is 25 ms away).
  EXPECT_EQ((std::vector<std::int64_t>{100, 200, 400, 800, 1600, 3200, 6400, 12800, 25000}), timeouts);
}

TEST_F(LinkTest, DrainingAndClosingPushWhatThePortHoldsFirst) {
  Open();
  SendText(state, "ab");
  t.serial.transmit_empty = false;
  std::string held_while_draining;
  // Looks at the held bytes from inside the wait, when the push must already have happened, and
  // then ends the drain after this one wait.
  t.waiter.on_wait = [&] {
    held_while_draining += t.serial.unpushed;
    t.serial.transmit_empty = true;
  };
  WaitOutputDrained(state);
  EXPECT_EQ(1u, t.waiter.calls.size());
  EXPECT_EQ("", held_while_draining) << "held output would never drain";
  SendText(state, "cd");
  CloseLink(state);
  EXPECT_EQ("", t.serial.unpushed);
  EXPECT_EQ("abcd", t.serial.sent);
}

TEST_F(LinkTest, DrainGivesUpAfterItsDeadlineAcrossMidnight) {
  Open();
  t.clock.Advance(kTicksPerDay - 100);  // the deadline falls after midnight
  const std::uint32_t start = t.clock.Ticks();
  t.serial.transmit_empty = false;
  // The fake waits move the clock on, so the deadline comes without an on_wait. No sleep goes past
  // the next tick, so the loop sees each tick and stops at exactly 546 instead of overshooting.
  WaitOutputDrained(state);
  EXPECT_EQ(546u, TicksBetween(start, t.clock.Ticks()));
  EXPECT_EQ((std::vector<std::string>{"PurgeOutput", "SetDtr(0)"}), t.serial.calls);
}

TEST_F(LinkTest, WhileOutputWaitsForRoomTheHeartbeatGoesOn) {
  Open();
  ASSERT_TRUE(t.serial.output_wait) << "installed when the link opens";
  int polls = 0;
  bool inside = false;
  state.hooks.term.KeyPoll = [&] {
    ++polls;
    inside = state.link.InOutputWait;
    return false;
  };
  EXPECT_TRUE(t.serial.output_wait(55));
  EXPECT_EQ(1, polls);
  EXPECT_TRUE(inside);
  EXPECT_FALSE(state.link.InOutputWait);
  EXPECT_TRUE(state.link.OutputStalled);
  // Nothing taken for as long as a caller may sit idle: the link is lost.
  EXPECT_TRUE(t.serial.output_wait(4 * 60 * 1000 - 1));
  EXPECT_FALSE(t.serial.output_wait(4 * 60 * 1000));
  // Once the call is ending, a second is enough.
  state.Exiting = true;
  EXPECT_TRUE(t.serial.output_wait(999));
  EXPECT_FALSE(t.serial.output_wait(1000));
}

TEST_F(LinkTest, AStalledLinkIsNotWaitedForLongFromInsideTheWaitOrAtTheEnd) {
  struct Case {
    const char* name;
    bool exiting;
    bool stalled;
    std::uint32_t ticks;
  };
  const Case cases[] = {
      {"inside the wait, stalled", false, true, 18},
      {"ending, stalled", true, true, 18},
      {"ending, never stalled", true, false, 546},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    state.Exiting = c.exiting;
    state.link.OutputStalled = c.stalled;
    t.serial.transmit_empty = false;
    std::uint32_t took = 0;
    const auto drain = [&] {
      const std::uint32_t start = t.clock.Ticks();
      WaitOutputDrained(state);
      took = TicksBetween(start, t.clock.Ticks());
    };
    bool draining = false;
    state.hooks.term.KeyPoll = [&] {
      // The drain wait polls keys itself: only the first poll drains.
      if (!draining) {
        draining = true;
        drain();
      }
      return false;
    };
    if (c.exiting) {
      draining = true;
      drain();
    } else {
      EXPECT_TRUE(t.serial.output_wait(55));
    }
    EXPECT_EQ(c.ticks, took);
    EXPECT_EQ((std::vector<std::string>{"PurgeOutput", "SetDtr(0)"}), t.serial.calls);
  }
}

TEST_F(LinkTest, ADrainWaitKeepsTheHeartbeatAndHurriesOnceTheHostAsksToEnd) {
  Open();
  t.serial.transmit_empty = false;
  int polls = 0;
  state.hooks.term.KeyPoll = [&] {
    // The host asks the door to end in the middle of the wait.
    if (++polls == 3) t.hangup_requested = true;
    return false;
  };
  const std::uint32_t start = t.clock.Ticks();
  WaitOutputDrained(state);
  EXPECT_GE(polls, 3);
  EXPECT_LE(TicksBetween(start, t.clock.Ticks()), 18u) << "not the half minute";
  EXPECT_EQ((std::vector<std::string>{"PurgeOutput", "SetDtr(0)"}), t.serial.calls);
}

TEST_F(LinkTest, ADrainSeenCompleteClearsTheStall) {
  Open();
  state.link.OutputStalled = true;
  WaitOutputDrained(state);
  EXPECT_FALSE(state.link.OutputStalled);
}

TEST_F(LinkTest, ClearOutputBreaksOnlyWhenModemRaAsks) {
  Open();
  ClearOutput(state);
  EXPECT_EQ(std::vector<std::string>{"PurgeOutput"}, t.serial.calls);
  EXPECT_TRUE(t.waiter.calls.empty());

  t.serial.calls.clear();
  state.files.ModemRa.SetSendBreak(1);
  std::string break_per_wait;
  t.waiter.on_wait = [&] { break_per_wait += t.serial.break_on ? '1' : '0'; };
  const std::uint32_t start = t.clock.Ticks();
  ClearOutput(state);
  EXPECT_EQ((std::vector<std::string>{"PurgeOutput", "SetBreak(1)", "SetBreak(0)"}), t.serial.calls);
  // 250 ms on and 250 ms off, five ticks each, each one sleep.
  EXPECT_EQ("10", break_per_wait);
  EXPECT_EQ(t.clock.Ticks() - start, 10u);
  EXPECT_FALSE(t.serial.break_on);
}

TEST_F(LinkTest, DtrAndCloseGoToThePort) {
  Open();
  SetDTR(state, false);
  SetDTR(state, true);
  CloseLink(state);
  EXPECT_EQ((std::vector<std::string>{"SetDtr(0)", "SetDtr(1)", "Deinit"}), t.serial.calls);
}

TEST_F(LinkTest, ReopeningUsesTheSameLink) {
  Open();
  CloseLink(state);
  // The port number is unchanged, so SetComPort keeps the object and only Init is called again;
  // the factory is not asked a second time.
  StartLink(state);
  EXPECT_EQ(std::vector<int>{0}, t.opened_ports) << "a connection of its own survives a shell";
  EXPECT_EQ((std::vector<std::string>{"Deinit", "Init"}), t.serial.calls);
}

TEST_F(LinkTest, AnotherPortNumberGetsItsOwnLink) {
  Open();
  // SetComPort drops the old object without calling Deinit itself, so the link is closed before
  // the number changes.
  CloseLink(state);
  SetComPort(state, 3);
  OpenLink(state);
  EXPECT_EQ((std::vector<int>{0, 3}), t.opened_ports);
}

TEST_F(LinkTest, WaitsWakeOnTheOpenLink) {
  t.serial.wake_fds = {42};
  std::vector<int> fds;
  CollectWakeDescriptors(state, fds);
  // The list is searched and not compared whole, so other descriptors in it do not matter.
  EXPECT_TRUE(std::find(fds.begin(), fds.end(), 42) == fds.end()) << "no port chosen yet";
  Open();
  fds.clear();
  CollectWakeDescriptors(state, fds);
  EXPECT_TRUE(std::find(fds.begin(), fds.end(), 42) != fds.end());
}

}  // namespace
}  // namespace tiva
