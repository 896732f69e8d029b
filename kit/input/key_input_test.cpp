#include "kit/input/key_input.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/default_hooks.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/link.h"
#include "platform/socket_link.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

using namespace std::string_literals;

// Stands in as the door's standard output, so that a test can tell text written there from bytes
// sent straight to the caller's link. It accumulates until a test clears it.
class RecordingSink : public TextSink {
 public:
  void Write(std::string_view text) override { written += text; }
  std::string written;
};

// A started door on a local logon, on 21 December 2026 at 16:27:05.50, with
// its system log in a scratch drive C:. Waits that would never end fail
// the test instead.
class KeyInputTest : public ::testing::Test {
 protected:
  KeyInputTest() {
    DetectEnvironment(state);
    t.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 50});
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    state.files.ConfigRa.SetLogFile("C:\\TIVA.LOG");
    state.DoorStarted = true;
    state.LocalMode = true;
    state.call.SysopKeysEnabled = true;
    state.keys.InactivityEnabled = true;
    state.output.StdOut = &out;
    // Plenty of time: minutes that pass in a test do not end the call.
    state.files.ExitInfo.SetMinutesLeft(1000);
    // Runs on every wait of the fake waiter. The limit is checked before the test's own hook, so a
    // hook that never supplies what the door waits for still ends in an exception.
    t.waiter.on_wait = [this] {
      if (t.waiter.calls.size() > kWaitLimit) throw std::runtime_error("the wait never ended");
      if (on_wait) on_wait();
    };
  }

  // The caller's side: a remote call on COM1 with carrier.
  void ConnectCaller() {
    state.LocalMode = false;
    SetComPort(state, 0);
    OpenLink(state);
  }

  // Delivers `bytes` to the caller's link one per wait.
  void Trickle(std::string bytes) {
    trickle = std::move(bytes);
    // The hook stays installed after the last byte and then does nothing; the emptied `trickle` is
    // what lets ReadAll see that the input is over.
    on_wait = [this] {
      if (trickle.empty()) return;
      t.serial.incoming += trickle[0];
      trickle.erase(0, 1);
    };
  }

  // Every key character the door reads until the caller's input is used up.
  std::string ReadAll() {
    std::string keys;
    for (int polls = 0; polls < 1000; ++polls) {
      // Takes one character per successful poll, so an extended key adds its NUL in one round and
      // its scan code in the next.
      if (PollKeys(state)) {
        keys += static_cast<char>(WaitKey(state));
        continue;
      }
      // Checked only after a poll found nothing. Bytes still in `trickle` need the time slice
      // below, because they are delivered during a wait.
      if (t.serial.incoming.empty() && trickle.empty()) break;
      ReleaseTimeSlice(state);
    }
    return keys;
  }

  std::string Log() const { return dir.Read("TIVA.LOG"); }

  // Far above what a passing test needs: the longest pause that runs to its end here takes 18
  // waits.
  static constexpr std::size_t kWaitLimit = 20000;
  TempDir dir;
  // Must stay declared before `state`, which is built on t.platform and, being destroyed in
  // reverse order, goes away first.
  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink out;
  std::function<void()> on_wait;
  std::string trickle;
};

// `received` is what arrives on the line, `keys` what WaitKey should hand out for it, with an
// extended key written as NUL and its scan code.
struct RemoteCase {
  std::string received;
  std::string keys;
};

// Shared by the next two tests, so that decoding cannot depend on how the bytes are split into
// reads. ESC [ A becomes NUL 0x48, while a sequence that is not recognised, such as ESC [ Z, comes
// through unchanged as three characters. The `s` suffix is needed wherever a literal holds a NUL,
// which would otherwise end the string.
const std::vector<RemoteCase>& RemoteCases() {
  static const std::vector<RemoteCase> cases = {
      {"\x1b[A", "\0\x48"s},    {"\x1b[B", "\0\x50"s},     {"\x1b[C", "\0\x4d"s},
      {"\x1b[D", "\0\x4b"s},    {"\x1b[H", "\0\x47"s},     {"\x1b[K", "\0\x4f"s},
      {"\x1b[Z", "\x1b[Z"},     {"\x1b[[", "\x1b[["},      {"\x1bx", "\x1bx"},
      {"\x1b\x1b", "\x1b\x1b"}, {"\x01", "\0\x73"s},       {"\x03", "\0\x51"s},
      {"\x06", "\0\x74"s},      {"\x07", "\0\x53"s},       {"\x12", "\0\x49"s},
      {"\x16", "\0\x52"s},      {"\x7f", "\0\x53"s},       {"\x08\r\x1a\x13", "\x08\r\x1a\x13"},
      {"a\xe1 ", "a\xe1 "},     {"x\x1b[Ay", "x\0\x48y"s}, {"\x1b[1~", "\x1b[1~"},
  };
  return cases;
}

TEST_F(KeyInputTest, TheCallersKeysAreDecodedWhole) {
  ConnectCaller();
  // One door state serves all rows, so each ReadAll has to leave the buffers empty for the next.
  for (const RemoteCase& c : RemoteCases()) {
    t.serial.incoming = c.received;
    EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes(c.keys)) << "received " << VisibleBytes(c.received);
  }
}

// After an ESC the next byte arrives only during the poll's own follow-up wait, so this covers the
// path where a sequence is completed while waiting.
TEST_F(KeyInputTest, TheCallersKeysAreDecodedAByteAtATime) {
  ConnectCaller();
  for (const RemoteCase& c : RemoteCases()) {
    Trickle(c.received);
    EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes(c.keys)) << "received " << VisibleBytes(c.received);
  }
}

TEST_F(KeyInputTest, ALoneEscapeIsAPlainEscapeAfterTenWaitsOf10Ms) {
  ConnectCaller();
  t.serial.incoming = "\x1b";
  const std::int64_t start = t.clock.MonotonicMilliseconds();
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(t.clock.MonotonicMilliseconds() - start, kEscFollowUpMs);
  // The elapsed time alone would also accept a single wait of 100 ms; the count and the timeouts
  // pin down ten short ones.
  ASSERT_EQ(t.waiter.calls.size(), 10u);
  for (const FakeWaiter::Call& call : t.waiter.calls) EXPECT_EQ(call.timeout_ms, 10);
  EXPECT_EQ(WaitKey(state), 0x1B);
  EXPECT_FALSE(state.keys.LastKeyLocal);
}

TEST_F(KeyInputTest, TheEscapeWaitPushesWhatTheCallerWasSentFirst) {
  ConnectCaller();
  SendText(state, "menu");
  t.serial.incoming = "\x1b";
  std::string held_while_waiting;
  // Samples the unpushed output at every wait. Text still held back there would reach the caller
  // only after the escape wait was over.
  on_wait = [this, &held_while_waiting] { held_while_waiting += t.serial.unpushed; };
  EXPECT_TRUE(PollKeys(state));
  // Without at least one wait the hook never ran, and the empty string below would prove nothing.
  ASSERT_FALSE(t.waiter.calls.empty());
  EXPECT_EQ("", held_while_waiting);
  EXPECT_EQ("menu", t.serial.sent);
}

TEST_F(KeyInputTest, EscapeBracketAndNothingMoreDoesNotHoldTheDoor) {
  ConnectCaller();
  t.serial.incoming = "\x1b[";
  const std::int64_t start = t.clock.MonotonicMilliseconds();
  EXPECT_TRUE(PollKeys(state));
  const std::int64_t waited = t.clock.MonotonicMilliseconds() - start;
  // The bracket is already there, so the 100 ms wait for the character after ESC adds nothing and
  // the total is exactly 300 ms.
  EXPECT_EQ(waited, kEscSequenceEndMs);
  EXPECT_EQ(VisibleBytes(state.keys.RemoteKeys.view()), VisibleBytes("\x1b["));
  // The characters typed next are keys of their own.
  t.serial.incoming = "A";
  // Three separate characters are expected. A decoder that still remembered the unfinished
  // sequence would give NUL 0x48 instead.
  EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes("\x1b[A"));
}

TEST_F(KeyInputTest, ALostCarrierEndsTheEscapeWaitAtOnce) {
  ConnectCaller();
  t.serial.incoming = "\x1b[";
  on_wait = [this] { t.serial.carrier = false; };
  // The poll that loses the carrier still returns true, because ESC and the bracket are buffered
  // as plain keys; the loss ends the program at the next poll.
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(t.waiter.calls.size(), 1u);
  EXPECT_THROW(PollKeys(state), ProgramEnd);
}

TEST_F(KeyInputTest, ANulPairIsOneExtendedKeyAndALoneNulIsDropped) {
  ConnectCaller();
  t.serial.incoming = "\0\x3b"s;
  EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes("\0\x3b"s)) << "F1 from the caller is only a key";
  EXPECT_EQ(state.files.ExitInfo.StatusPage(), 0);
  // The partner comes too late: the NUL is dropped, the scan code is a key.
  t.serial.incoming = "\0"s;
  // Trickle delivers only on a wait, and looking for the second byte of a NUL pair does not wait.
  // The 0x48 therefore arrives after the NUL is gone and reads as a plain H.
  Trickle("\x48");
  EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes("\x48"));
}

// From the caller these same bytes would become extended keys, 0x07 for instance NUL 0x53; from
// the local keyboard they must arrive as typed.
TEST_F(KeyInputTest, LocalKeysAreNeverTranslated) {
  t.keyboard.Type("\x07\x7f\x01\x1b[A");
  EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes("\x07\x7f\x01\x1b[A"));
}

TEST_F(KeyInputTest, TheLocalKeyComesFirstButNeverSplitsACallersPair) {
  ConnectCaller();
  t.serial.incoming = "b";
  t.keyboard.Type("a");
  // One poll reads from both sides, so both letters are buffered before the first WaitKey chooses
  // between them.
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(WaitKey(state), 'a');
  EXPECT_TRUE(state.keys.LastKeyLocal);
  EXPECT_EQ(WaitKey(state), 'b');
  EXPECT_FALSE(state.keys.LastKeyLocal);

  t.serial.incoming = "\x1b[A";
  EXPECT_EQ(WaitKey(state), 0);
  // While this flag is set WaitKey must stay with the caller's buffer. Otherwise the local x would
  // come out right after the NUL and be taken for a scan code.
  EXPECT_TRUE(state.keys.RemotePairPending);
  t.keyboard.Type("x");
  EXPECT_EQ(WaitKey(state), 0x48) << "the scan code follows its NUL";
  EXPECT_FALSE(state.keys.LastKeyLocal);
  EXPECT_FALSE(state.keys.RemotePairPending);
  EXPECT_EQ(WaitKey(state), 'x');
  EXPECT_TRUE(state.keys.LastKeyLocal);
}

// A function key selects the page scan - 0x3B + 1, so F3 (0x3D) gives 3 and F10 (0x44) gives 10.
// Every row starts on page 1, so a 1 in the last column means the page did not change. Other
// extended keys are buffered as two characters unless a handler takes them.
TEST_F(KeyInputTest, FunctionKeysSwitchPagesAndHotKeysRunTheirHandler) {
  struct Case {
    std::uint8_t scan;
    bool handler;
    bool locked;
    bool called;
    std::string buffered;
    std::uint8_t page;
  };
  const Case cases[] = {
      {0x3D, false, false, false, "", 3},                                            // F3
      {0x3D, true, false, false, "", 3},                                             // F1-F7 never reach a handler
      {0x3D, false, true, false, "", 1},                                             // locked: F3 does nothing at all
      {0x44, false, false, false, "", 10},                                           // F10
      {0x42, true, false, true, "", 8},                                              // F8 after its handler
      {0x42, false, false, false, "", 8},        {0x43, false, true, false, "", 1},  // F9, locked
      {0x24, true, false, true, "", 1},                                              // Alt-J
      {0x24, false, false, false, "\0\x24"s, 1}, {0x48, false, true, false, "\0\x48"s, 1},
      {0x97, false, false, false, "\0\x97"s, 1},  // beyond the table
  };
  for (const Case& c : cases) {
    state.files.ExitInfo.SetStatusPage(1);
    state.call.StatusLineLocked = c.locked;
    state.keys.LocalKeys.clear();
    bool called = false;
    // Handlers capture the `called` of their own round by reference, so one left over from an
    // earlier row must be gone before the next key is pressed.
    for (auto& entry : state.call.SysopKeyTable) entry = nullptr;
    // The bound keeps scan 0x97 from indexing past the end of the handler table.
    if (c.handler && c.scan < kSysopKeyCount) state.call.SysopKeyTable[c.scan] = [&] { called = true; };
    t.keyboard.PressExtended(c.scan);
    PollKeys(state);
    const std::string label =
        "scan " + std::to_string(c.scan) + (c.handler ? " with handler" : "") + (c.locked ? " locked" : "");
    EXPECT_EQ(called, c.called) << label;
    EXPECT_EQ(VisibleBytes(state.keys.LocalKeys.view()), VisibleBytes(c.buffered)) << label;
    EXPECT_EQ(state.files.ExitInfo.StatusPage(), c.page) << label;
  }
}

// The poll switches the hot keys off and empties StopKeys while a handler runs, then restores
// both. The second Alt-J therefore reaches the handler as NUL 0x24 through WaitKey instead of
// starting it again, and the outer poll finds nothing left.
TEST_F(KeyInputTest, AHotKeyInsideItsOwnHandlerIsOnlyBuffered) {
  int entered = 0;
  std::string inside;
  state.text.StopKeys = "\x03";
  state.call.SysopKeyTable[0x24] = [&] {
    ++entered;
    EXPECT_FALSE(state.call.SysopKeysEnabled);
    EXPECT_TRUE(state.text.StopKeys.empty()) << "the handler's output cannot be stopped";
    t.keyboard.PressExtended(0x24);
    inside += static_cast<char>(WaitKey(state));
    inside += static_cast<char>(WaitKey(state));
  };
  t.keyboard.PressExtended(0x24);
  EXPECT_FALSE(PollKeys(state));
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(VisibleBytes(inside), VisibleBytes("\0\x24"s));
  EXPECT_TRUE(state.call.SysopKeysEnabled);
  EXPECT_EQ(state.text.StopKeys.view(), "\x03");
}

TEST_F(KeyInputTest, InactivityCallsTheHookOnlyPastAWholeMinute) {
  std::vector<std::uint16_t> calls;
  state.keys.InactivityHook = [&](std::uint16_t minutes) {
    calls.push_back(minutes);
    return false;
  };
  // A minute is 1092 ticks (60 s at about 18.2 ticks a second), and the count has to exceed it.
  // IdleMark then takes the count at which the hook was called, which keeps the third poll silent
  // at the same 1093.
  state.call.Monitor.IdleTicks = 1092;
  PollKeys(state);
  EXPECT_TRUE(calls.empty()) << "exactly 1092 ticks";
  state.call.Monitor.IdleTicks = 1093;
  PollKeys(state);
  EXPECT_EQ(calls, std::vector<std::uint16_t>{1});
  EXPECT_EQ(state.call.Monitor.IdleMark, 1093);
  PollKeys(state);
  EXPECT_EQ(calls.size(), 1u) << "once per minute";
}

TEST_F(KeyInputTest, AKeyWaitingHoldsTheIdleCountAtZero) {
  int calls = 0;
  state.keys.InactivityHook = [&](std::uint16_t) { return ++calls, false; };
  t.keyboard.Type("k");
  PollKeys(state);
  // Five idle minutes pass with the key unread, yet nothing is counted. Once WaitKey has taken it,
  // two minutes count as exactly 2184 ticks, and the single poll after them calls the hook once,
  // not twice.
  t.clock.Advance(5 * 1092);
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(state.call.Monitor.IdleTicks, 0);
  EXPECT_EQ(state.call.Monitor.IdleMark, 0);
  EXPECT_EQ(calls, 0);
  WaitKey(state);
  t.clock.Advance(2 * 1092);
  EXPECT_FALSE(PollKeys(state));
  EXPECT_EQ(state.call.Monitor.IdleTicks, 2 * 1092);
  EXPECT_EQ(calls, 1);
}

// The hook's result is the decision: true means disconnect. The warning belongs to minute three
// alone, while everything from four up disconnects.
TEST_F(KeyInputTest, TheDefaultHookWarnsAtThreeAndDisconnectsFromFour) {
  struct Case {
    std::uint16_t minutes;
    bool disconnect;
    std::string_view said;
  };
  const Case cases[] = {
      {0, false, ""},
      {2, false, ""},
      {3, false, "You are about to be disconnected for inactivity!\a\r\n"},
      {4, true, "* User Inactivity Timeout, Disconnecting *\a\r\n"},
      {5, true, "* User Inactivity Timeout, Disconnecting *\a\r\n"},
      {60, true, "* User Inactivity Timeout, Disconnecting *\a\r\n"},
  };
  for (const Case& c : cases) {
    out.written.clear();
    EXPECT_EQ(DefaultInactivityHook(state, c.minutes), c.disconnect) << c.minutes;
    EXPECT_EQ(out.written, c.said) << c.minutes;
  }
}

TEST_F(KeyInputTest, ACallerIdleForThreeThenFiveMinutesIsDisconnected) {
  ConnectCaller();
  state.keys.InactivityHook = [this](std::uint16_t minutes) { return DefaultInactivityHook(state, minutes); };
  PollKeys(state);
  // The extra tick carries the count past the whole minute. The second step brings it to 5462
  // ticks, or five minutes, so the hook never sees a four and has to act on larger values too.
  t.clock.Advance(3 * 1092 + 1);
  PollKeys(state);
  EXPECT_EQ(out.written, "You are about to be disconnected for inactivity!\a\r\n");
  t.clock.Advance(2 * 1092 + 1);
  try {
    PollKeys(state);
    FAIL() << "the caller stayed on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_NE(out.written.find("* User Inactivity Timeout, Disconnecting *\a\r\n"), std::string::npos);
  EXPECT_EQ(t.serial.sent.find("Disconnecting"), std::string::npos) << "written through the door's output only";
  EXPECT_FALSE(t.serial.dtr) << "DTR lowered: the modem hangs up";
  EXPECT_EQ(Log(), "> 21-Dec 16:32:05 RA00 Keyboard inactivity timeout. User disconnected.\r\n");
}

TEST_F(KeyInputTest, APauseKeyStopsEverythingUntilTheNextKey) {
  ConnectCaller();
  state.keys.PauseKeys = "\x13";
  struct Case {
    std::string received;
    std::string keys;
  };
  // The key that ends a pause is swallowed along with the pause key, so 0x13 x y leaves only y.
  // The last row uses an octal escape because b and c would be read as further hex digits.
  const Case cases[] = {
      {"\x13xy", "y"},
      {"\x13\x1b[Az", "z"},  // an extended key ends the pause with both halves
      {"a\023bc", "ac"},
  };
  for (const Case& c : cases) {
    Trickle(c.received);
    EXPECT_EQ(VisibleBytes(ReadAll()), VisibleBytes(c.keys)) << VisibleBytes(c.received);
    // The pause keys must survive a pause, or the next row could not start one.
    EXPECT_EQ(state.keys.PauseKeys.view(), "\x13");
  }
  t.keyboard.Type("\x13q");
  EXPECT_EQ(VisibleBytes(ReadAll()), "") << "the sysop's pause key too";
}

TEST_F(KeyInputTest, ABufferAtItsLimitIsNotRead) {
  ConnectCaller();
  state.keys.LocalKeys.Assign(std::string(kKeyBufferLimit, 'k'));
  // One below the limit still allows a read, and ESC [ A adds two characters: 249 + 2 = 251. The
  // next poll finds the buffer over the limit and leaves the x on the line.
  state.keys.RemoteKeys.Assign(std::string(kKeyBufferLimit - 1, 'r'));
  t.keyboard.Type("z");
  t.serial.incoming = "\x1b[Ax";
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(state.keys.LocalKeys.size(), kKeyBufferLimit);
  EXPECT_TRUE(t.keyboard.KeyWaiting());
  EXPECT_EQ(state.keys.RemoteKeys.size(), kKeyBufferLimit + 1);
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(state.keys.RemoteKeys.size(), kKeyBufferLimit + 1);
  EXPECT_EQ(t.serial.incoming, "x");
}

TEST_F(KeyInputTest, PauseWaitsWholeTicksInAsFewSleepsAsItCan) {
  struct Case {
    std::uint16_t ms;
    std::uint32_t ticks;
    std::size_t sleeps;
  };
  // Nothing is due meanwhile but the pause's own end, so it sleeps once.
  const Case cases[] = {{0, 0, 0},   {27, 0, 0},    {28, 1, 1},    {82, 1, 1},    {83, 2, 1},
                        {100, 2, 1}, {1000, 18, 1}, {1001, 18, 1}, {5000, 91, 1}, {65535, 0, 0}};
  for (const Case& c : cases) {
    t.waiter.calls.clear();
    const std::uint32_t start = t.clock.Ticks();
    PauseMs(state, c.ms);
    EXPECT_EQ(t.waiter.calls.size(), c.sleeps) << c.ms << " ms";
    EXPECT_EQ(t.clock.Ticks() - start, c.ticks) << c.ms << " ms";
  }
}

TEST_F(KeyInputTest, PauseAcrossMidnightEndsOnTime) {
  t.clock.Set(DateTime{2026, 12, 21, 1, 23, 59, 59, 90});
  const std::int64_t start = t.clock.MonotonicMilliseconds();
  PauseMs(state, 1000);
  EXPECT_EQ(t.clock.Now().day, 22);
  EXPECT_EQ(t.clock.MonotonicMilliseconds() - start, 18 * FakeClock::kMillisecondsPerTick);
}

TEST_F(KeyInputTest, AnIdleKeyWaitWakesForTheInactivityCheckOnTheTickItIsDue) {
  std::vector<std::uint32_t> checked_at;
  const std::uint32_t start = t.clock.Ticks();
  state.keys.InactivityHook = [&](std::uint16_t) {
    checked_at.push_back(t.clock.Ticks() - start);
    return false;
  };
  on_wait = [&] {
    if (checked_at.size() == 2) t.keyboard.Type("k");
  };
  PollKeys(state);
  EXPECT_EQ(WaitKey(state), 'k');
  // The check acts once more than a whole minute has gone.
  EXPECT_EQ(checked_at, (std::vector<std::uint32_t>{1093, 2186}));
  // A sleep for each check and each counted minute, never a beat.
  EXPECT_LE(t.waiter.calls.size(), 6u);
}

TEST_F(KeyInputTest, PauseSleepsUntilTheNextTickOrInput) {
  PauseMs(state, 28);
  ASSERT_EQ(t.waiter.calls.size(), 1u);
  // The door sleeps a full tick at a time instead of spinning, and the screen is presented once
  // for that one wait.
  EXPECT_EQ(t.waiter.calls[0].timeout_ms, FakeClock::kMillisecondsPerTick);
  EXPECT_EQ(t.console.presents, 1);
}

TEST_F(KeyInputTest, BeforeStartAPauseJustSleeps) {
  state.DoorStarted = false;
  t.keyboard.Type("k");
  const std::int64_t start = t.clock.MonotonicMilliseconds();
  // After the start 27 ms would round to no tick at all; here the exact time is slept. The wait
  // watches no descriptors, so input cannot cut it short.
  PauseMs(state, 27);
  EXPECT_EQ(t.clock.MonotonicMilliseconds() - start, 27);
  ASSERT_EQ(t.waiter.calls.size(), 1u);
  EXPECT_TRUE(t.waiter.calls[0].fds.empty());
  EXPECT_TRUE(t.keyboard.KeyWaiting()) << "the key is left for later";
}

TEST_F(KeyInputTest, KeysTypedDuringAPauseStayBuffered) {
  // The key ends the first sleep early, as it wakes the real one.
  t.waiter.wake_early_ms = 500;
  on_wait = [&] {
    if (t.waiter.calls.size() == 1) t.keyboard.Type("y");
  };
  PauseMs(state, 2000);
  EXPECT_EQ(state.keys.LocalKeys.view(), "y");
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(WaitKey(state), 'y');
  EXPECT_TRUE(state.keys.LastKeyLocal);
  EXPECT_FALSE(PollKeys(state));
}

TEST_F(KeyInputTest, FlushDiscardsBothSides) {
  ConnectCaller();
  t.keyboard.Type("ab");
  t.serial.incoming = "\x1b[Acd";
  FlushKeys(state);
  EXPECT_TRUE(state.keys.LocalKeys.empty());
  EXPECT_TRUE(state.keys.RemoteKeys.empty());
  EXPECT_FALSE(state.keys.RemotePairPending);
  // One poll takes at most one key from each side, so flushing has to go on until the line itself
  // is drained, not just the buffers.
  EXPECT_TRUE(t.serial.incoming.empty());
}

TEST_F(KeyInputTest, BeforeStartThePollOnlyLooks) {
  state.DoorStarted = false;
  t.keyboard.PressExtended(0x3B);
  EXPECT_TRUE(PollKeys(state));
  // The key stays in the keyboard, and F1 is not acted on as a page switch; WaitKey later fetches
  // both halves.
  EXPECT_TRUE(state.keys.LocalKeys.empty());
  EXPECT_EQ(WaitKey(state), 0);
  EXPECT_EQ(WaitKey(state), 0x3B);
}

TEST_F(KeyInputTest, AHangupEndsTheCallAsACarrierLoss) {
  // The request comes from the platform, so it ends even this local logon, and as an ordinary end:
  // exit code 0 and no fault location.
  t.hangup_requested = true;
  try {
    PollKeys(state);
    FAIL() << "the poll went on after a hang-up";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.has_fault_location);
  }
  EXPECT_EQ(Log(), "> 21-Dec 16:27:05 RA00 Carrier lost.\r\n");
}

// Uses a real socket pair, where the end of the stream lies behind 1000 unread bytes. Key reading
// stops at 250, so the hang-up has to be noticed without reading up to it.
TEST_F(KeyInputTest, ACallerWhoTypedAheadAndHungUpEndsAPauseAtItsNextPoll) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
  state.LocalMode = false;
  SetComPort(state, 0);
  state.link.Port = std::make_unique<SocketLink>(fds[0], fds[0]);
  ASSERT_EQ(kDriverReady, state.link.Port->Init());
  // Far more than the key buffers take, then the hang-up.
  const std::string typed(1000, 'k');
  ASSERT_EQ(static_cast<ssize_t>(typed.size()), write(fds[1], typed.data(), typed.size()));
  close(fds[1]);
  const std::uint32_t start = t.clock.Ticks();
  try {
    PauseMs(state, 10000);
    ADD_FAILURE() << "the pause went on after the hang-up";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_EQ(t.clock.Ticks(), start) << "seen at the first poll, before any sleep";
  EXPECT_EQ(Log(), "> 21-Dec 16:27:05 RA00 Carrier lost.\r\n");
  // The link still uses fds[0], so it is closed before the descriptor.
  CloseLink(state);
  close(fds[0]);
}

// With Exiting set the poll must neither end the program a second time nor start a handler. Alt-H
// is buffered like any other extended key, and nothing is logged.
TEST_F(KeyInputTest, WhileExitingThePollOnlyGathersKeys) {
  state.Exiting = true;
  t.hangup_requested = true;  // would end the call from the monitor
  bool handler_ran = false;
  state.call.SysopKeyTable[0x23] = [&] { handler_ran = true; };  // Alt-H
  t.keyboard.PressExtended(0x23);
  EXPECT_TRUE(PollKeys(state));
  EXPECT_FALSE(handler_ran);
  EXPECT_EQ(state.keys.LocalKeys.view(), std::string_view("\0\x23", 2));
  EXPECT_EQ(Log(), "");
}

TEST_F(KeyInputTest, AHangupEndsAKeyWaitBeforeStart) {
  state.DoorStarted = false;
  on_wait = [this] { t.hangup_requested = true; };
  // No key ever comes, so only the hang-up can end the wait; the wait limit would throw a
  // different exception and fail the check.
  EXPECT_THROW(WaitKey(state), ProgramEnd);
  EXPECT_EQ(Log(), "") << "no call to log yet";
}

}  // namespace
}  // namespace tiva
