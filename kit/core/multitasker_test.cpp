#include "kit/core/multitasker.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// A clock whose next tick is an odd distance away, so the wait is seen to
// take its timeout from the clock.
class OddTickClock : public FakeClock {
 public:
  int MillisecondsToNextTick() override { return 13; }
};

class MultitaskerTest : public ::testing::Test {
 protected:
  // The constructor body runs once all members are built, so clock_ already exists when its
  // address is stored.
  MultitaskerTest() { test_.platform.clock = &clock_; }

  TestPlatform test_;
  OddTickClock clock_;
  FakeConsole& console_ = test_.console;
  FakeKeyboard& keyboard_ = test_.keyboard;
  FakeWaiter& waiter_ = test_.waiter;
  HookedDoorState state_{test_.platform};
};

TEST_F(MultitaskerTest, DetectsColourScreenAndTheHostAsMultitasker) {
  // Both fields start at the opposite of what is expected, so the checks pass only if
  // DetectEnvironment writes them.
  state_.ScreenSegment = 0;
  state_.MultitaskerPresent = false;
  DetectEnvironment(state_);
  EXPECT_EQ(state_.ScreenSegment, 0xB800);
  EXPECT_TRUE(state_.MultitaskerPresent);
}

TEST_F(MultitaskerTest, ReleasePresentsThenWaitsForKeysOrTheNextTick) {
  DetectEnvironment(state_);
  keyboard_.wake_fds = {7, 9};
  // Stays -1 if the waiter is never called, which the check for 1 below then catches.
  int presents_at_wait = -1;
  waiter_.on_wait = [&] { presents_at_wait = console_.presents; };

  ReleaseTimeSlice(state_);

  EXPECT_EQ(console_.presents, 1);
  EXPECT_EQ(presents_at_wait, 1) << "the terminal is brought up to date before sleeping";
  ASSERT_EQ(waiter_.calls.size(), 1u);
  EXPECT_EQ(waiter_.calls[0].fds, (std::vector<int>{7, 9}));
  EXPECT_EQ(waiter_.calls[0].timeout_ms, 13);
}

TEST_F(MultitaskerTest, ReleasePushesTheCallersOutputBeforeSleeping) {
  DetectEnvironment(state_);
  // Sleep pushes the link only when ComPort names a port and Port is set, so the test needs both.
  state_.link.ComPort = 0;
  state_.link.Port = test_.platform.open_serial_port(0).port;
  state_.link.Port->Send('x');
  std::string held_at_wait = "no wait";
  waiter_.on_wait = [&] { held_at_wait = test_.serial.unpushed; };
  ReleaseTimeSlice(state_);
  EXPECT_EQ("", held_at_wait);
  EXPECT_EQ("x", test_.serial.sent);
}

TEST_F(MultitaskerTest, WithoutMultitaskerReleaseDoesNothing) {
  state_.MultitaskerPresent = false;
  ReleaseTimeSlice(state_);
  EXPECT_EQ(console_.presents, 0);
  EXPECT_TRUE(waiter_.calls.empty());
}

TEST_F(MultitaskerTest, CollectWakeDescriptorsAppends) {
  keyboard_.wake_fds = {4};
  // The 1 already in the list must survive, and stay in front of the keyboard's 4.
  std::vector<int> fds = {1};
  CollectWakeDescriptors(state_, fds);
  EXPECT_EQ(fds, (std::vector<int>{1, 4}));
}

// The sleep every wait goes through: what it wakes on decides which
// descriptors it is given.
TEST_F(MultitaskerTest, ASleepOnTheKeyboardEndsWhenAHeldKeyIsDue) {
  // A lone ESC becomes the Escape key after a moment with no input to
  // wake the sleep; a wait on the link or the clock alone is not cut short.
  keyboard_.held_key_ms = 30;
  const std::pair<WakeOn, int> cases[] = {
      {WakeOn::kAnyInput, 30}, {WakeOn::kLocalKeys, 30}, {WakeOn::kLink, 40}, {WakeOn::kClockOnly, 40}};
  for (const auto& [wake_on, timeout] : cases) {
    waiter_.calls.clear();
    Sleep(state_, wake_on, 40);
    ASSERT_EQ(waiter_.calls.size(), 1u);
    EXPECT_EQ(waiter_.calls[0].timeout_ms, timeout) << static_cast<int>(wake_on);
  }
  keyboard_.held_key_ms = -1;
  waiter_.calls.clear();
  Sleep(state_, WakeOn::kAnyInput, 40);
  EXPECT_EQ(waiter_.calls[0].timeout_ms, 40);
}

// The sleep every wait goes through: what it wakes on decides which
// descriptors it is given.
TEST_F(MultitaskerTest, SleepWakesOnWhatItIsAskedTo) {
  keyboard_.wake_fds = {4};
  state_.link.ComPort = 0;
  state_.link.Port = test_.platform.open_serial_port(0).port;
  std::vector<int> link_fds;
  state_.link.Port->AddWakeDescriptors(link_fds);
  // The keyboard's descriptor comes first because that is the order in which Sleep gathers them,
  // and the vectors are compared in order.
  std::vector<int> any_fds = {4};
  any_fds.insert(any_fds.end(), link_fds.begin(), link_fds.end());
  struct Case {
    WakeOn wake_on;
    std::vector<int> fds;
  };
  const Case cases[] = {{WakeOn::kClockOnly, {}}, {WakeOn::kLink, link_fds}, {WakeOn::kAnyInput, any_fds}};
  for (const Case& c : cases) {
    waiter_.calls.clear();
    Sleep(state_, c.wake_on, 40);
    ASSERT_EQ(waiter_.calls.size(), 1u);
    EXPECT_EQ(waiter_.calls[0].fds, c.fds) << static_cast<int>(c.wake_on);
    EXPECT_EQ(waiter_.calls[0].timeout_ms, 40);
  }
}

class TickWaitTest : public ::testing::Test {
 protected:
  TestPlatform test_;
  HookedDoorState state_{test_.platform};
};

TEST_F(TickWaitTest, WaitsWholeTicksAcrossMidnightAndRunsBetweenEachSleep) {
  DetectEnvironment(state_);
  test_.clock.Advance(kTicksPerDay - 2);  // two ticks before midnight
  int between = 0;
  // Two ticks are left before midnight, so the first sleep covers 2 of the 5 and the second the
  // other 3, which leaves the new day's count at 3.
  WaitTicks(state_, 5, WakeOn::kAnyInput, [&] { ++between; });
  EXPECT_EQ(test_.clock.Ticks(), 3u) << "the count starts again at midnight and the wait still ends";
  // One sleep to midnight and one for the rest; no wait sleeps past midnight.
  EXPECT_EQ(between, 2);
  EXPECT_EQ(test_.waiter.calls.size(), 2u);
}

TEST_F(TickWaitTest, AClockOnlyWaitSleepsEvenWithoutAMultitaskerAndIgnoresKeys) {
  state_.MultitaskerPresent = false;
  test_.keyboard.wake_fds = {4};
  // PauseTicks(1000) is (1000 + 27) / 55 = 18 whole ticks. A clock-only wait calls Sleep directly,
  // and Sleep does not look at MultitaskerPresent.
  WaitTicks(state_, PauseTicks(1000), WakeOn::kClockOnly);
  EXPECT_EQ(test_.clock.Ticks(), 18u);
  for (const FakeWaiter::Call& call : test_.waiter.calls) EXPECT_TRUE(call.fds.empty());
}

TEST_F(TickWaitTest, AMillisecondWaitEndsOnTheMonotonicClock) {
  WaitMs(state_, 120);
  EXPECT_EQ(test_.clock.MonotonicMilliseconds(), 120);
  WaitMs(state_, 0);
  EXPECT_EQ(test_.clock.MonotonicMilliseconds(), 120) << "nothing to wait for";
}

}  // namespace
}  // namespace tiva
