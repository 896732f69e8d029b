#include "kit/input/key_input.h"

#include <gtest/gtest.h>

#include "kit/core/program_end.h"
#include "kit/util/multitasker.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class KeyInputTest : public ::testing::Test {
 protected:
  KeyInputTest() {
    DetectEnvironment(state);
    state.DoorStarted = true;
  }
  TestPlatform t;
  DoorState state{t.platform};
};

TEST_F(KeyInputTest, PauseWaitsWholeTicks) {
  struct Case {
    std::uint16_t ms;
    std::size_t ticks;
  };
  const Case cases[] = {{0, 0}, {27, 0}, {28, 1}, {82, 1}, {83, 2}, {100, 2}, {1000, 18}, {65535, 0}};
  for (const Case& c : cases) {
    t.waiter.calls.clear();
    PauseMs(state, c.ms);
    EXPECT_EQ(t.waiter.calls.size(), c.ticks) << c.ms << " ms";
  }
}

TEST_F(KeyInputTest, PauseAcrossMidnightEndsOnTime) {
  t.clock.Set(DateTime{2026, 12, 21, 1, 23, 59, 59, 90});
  PauseMs(state, 1000);
  EXPECT_EQ(t.waiter.calls.size(), 18u);
  EXPECT_EQ(t.clock.Now().day, 22);
}

TEST_F(KeyInputTest, PauseSleepsUntilTheNextTickOrInput) {
  PauseMs(state, 28);
  ASSERT_EQ(t.waiter.calls.size(), 1u);
  EXPECT_EQ(t.waiter.calls[0].timeout_ms, FakeClock::kMillisecondsPerTick);
  EXPECT_EQ(t.console.presents, 1);
}

TEST_F(KeyInputTest, KeysTypedDuringAPauseStayBuffered) {
  t.waiter.on_wait = [&] {
    if (t.waiter.calls.size() == 1) t.keyboard.Type("y");
  };
  PauseMs(state, 200);
  EXPECT_EQ(state.LocalKeys.view(), "y");
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(WaitKey(state), 'y');
  EXPECT_TRUE(state.LastKeyLocal);
  EXPECT_FALSE(PollKeys(state));
}

TEST_F(KeyInputTest, ExtendedLocalKeysArriveAsNulAndScanCode) {
  t.keyboard.PressExtended(0x48);
  EXPECT_EQ(WaitKey(state), 0);
  EXPECT_EQ(WaitKey(state), 0x48);
}

TEST_F(KeyInputTest, BeforeStartThePollOnlyLooks) {
  state.DoorStarted = false;
  t.keyboard.PressExtended(0x3B);
  EXPECT_TRUE(PollKeys(state));
  EXPECT_TRUE(state.LocalKeys.empty());
  EXPECT_EQ(WaitKey(state), 0);
  EXPECT_EQ(WaitKey(state), 0x3B);
}

TEST_F(KeyInputTest, ALocalBufferAtItsLimitIsNotRead) {
  state.LocalKeys.Assign(std::string(kKeyBufferLimit, 'k'));
  t.keyboard.Type("z");
  EXPECT_TRUE(PollKeys(state));
  EXPECT_EQ(state.LocalKeys.size(), kKeyBufferLimit);
  EXPECT_TRUE(t.keyboard.KeyWaiting());
}

TEST_F(KeyInputTest, AHangupEndsTheCallFromThePoll) {
  t.hangup_requested = true;
  try {
    PollKeys(state);
    FAIL() << "the poll went on after a hang-up";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.has_fault_location);
  }
}

}  // namespace
}  // namespace tiva
