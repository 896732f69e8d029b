#include "kit/text/stop_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/term/door_device_testing.h"

namespace tiva {
namespace {

// This is also the character code of H, which the test of extended keys makes use of.
constexpr std::uint8_t kScanUp = 0x48;

bool Called(const FakeSerialPort& serial, std::string_view call) {
  return std::find(serial.calls.begin(), serial.calls.end(), call) != serial.calls.end();
}

TEST(StopKeysTest, AKeyOutsideTheSetIsLostAndAStopKeyIsKeptForTheNextRead) {
  DeviceDoor door;
  SetStopKeys(door.state, "sS");
  door.t.serial.incoming = "xs";
  // One call looks at one key: this one takes the x and drops it, and the next finds the s.
  EXPECT_FALSE(StopKeyPressed(door.state)) << "x is no stop key";
  EXPECT_TRUE(StopKeyPressed(door.state));
  EXPECT_EQ("s", door.state.keys.RemoteKeys.view()) << "the stop key waits to be read again";
  // WaitStopKey looks for itself first, so the s is taken and put back once more before it is
  // finally read.
  EXPECT_EQ('s', WaitStopKey(door.state));
  EXPECT_TRUE(door.state.text.StopKeys.empty());
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty());
  EXPECT_TRUE(Called(door.t.serial, "PurgeOutput")) << "the caller's screen stops at once";
}

TEST(StopKeysTest, StopKeysAreComparedExactly) {
  struct Case {
    std::string_view set;
    char key;
    bool stops;
  };
  const Case cases[] = {{"sS", 's', true}, {"sS", 'S', true}, {"s", 'S', false}, {" ", ' ', true}, {" ", 'x', false}};
  for (const Case& c : cases) {
    // Each case needs its own door, because a stop key that was found stays queued and would be
    // met by the next case.
    DeviceDoor door;
    SetStopKeys(door.state, c.set);
    door.t.keyboard.Type(std::string(1, c.key));
    EXPECT_EQ(c.stops, StopKeyPressed(door.state)) << "set \"" << c.set << "\", key " << c.key;
  }
}

TEST(StopKeysTest, AStopKeyGoesBackToTheSideItCameFrom) {
  DeviceDoor door;
  SetStopKeys(door.state, "q");
  door.t.keyboard.Type("q");
  ASSERT_TRUE(StopKeyPressed(door.state));
  EXPECT_EQ("q", door.state.keys.LocalKeys.view());
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty());
}

TEST(StopKeysTest, WithoutStopKeysAnyWaitingKeyCountsAndStaysWaiting) {
  DeviceDoor door;
  EXPECT_FALSE(StopKeyPressed(door.state));
  door.t.serial.incoming += 'k';
  EXPECT_TRUE(StopKeyPressed(door.state));
  // Asking twice gives the same answer, since with an empty set no key is taken.
  EXPECT_TRUE(StopKeyPressed(door.state));
  EXPECT_EQ("k", door.state.keys.RemoteKeys.view());
  // With an empty set the first waiting key ends the wait, whichever it is.
  EXPECT_EQ('k', WaitStopKey(door.state));
}

TEST(StopKeysTest, AnExtendedKeyIsDiscardedWithBothItsHalves) {
  const std::string_view setups[] = {"local", "remote"};
  for (const std::string_view side : setups) {
    DeviceDoor door;
    // Both halves of the Up key are in the set, so comparing either one with it would wrongly stop
    // output. NUL stands last because in first place it would mean that output has already been
    // stopped.
    SetStopKeys(door.state, std::string_view("sH\0", 3));  // H is the Up key's scan code
    if (side == "local") {
      door.t.keyboard.PressExtended(kScanUp);
    } else {
      // The ANSI sequence for cursor up has to be read as one extended key; taken byte by byte,
      // its tail would be left in the queue.
      door.t.serial.incoming = "\x1b[A";
    }
    EXPECT_FALSE(StopKeyPressed(door.state)) << side;
    EXPECT_TRUE(door.state.keys.LocalKeys.empty()) << side;
    EXPECT_TRUE(door.state.keys.RemoteKeys.empty()) << side;
  }
}

TEST(StopKeysTest, StoppedOutputStaysStoppedUntilTheKeyIsTaken) {
  DeviceDoor door;
  SetStopKeys(door.state, "s");
  door.t.serial.incoming = "s";
  // Output polls for keys on its own, so the s is noticed here without a call to StopKeyPressed.
  Write(door.state, "ab");
  EXPECT_TRUE(OutputStopped(door.state)) << "the pipeline saw the s";
  // Empties the record of sent bytes, so that the next check sees the second Write alone.
  door.TakeSent();
  Write(door.state, "cd");
  EXPECT_EQ("", door.TakeSent());
  const int polls = door.polls;
  EXPECT_TRUE(StopKeyPressed(door.state));
  EXPECT_EQ(polls, door.polls) << "stopped output needs no poll to know it";
  EXPECT_EQ('s', WaitStopKey(door.state));
  // Emptying the set also removes its leading NUL, the mark of stopped output, so the next Write
  // gets through.
  EXPECT_FALSE(OutputStopped(door.state));
  Write(door.state, "ef");
  EXPECT_EQ("ef", door.TakeSent());
}

TEST(StopKeysTest, WaitStopKeyWaitsForTheStopKeyWithoutSpinning) {
  DeviceDoor door;
  SetStopKeys(door.state, "s");
  int waits = 0;
  // Each key wakes the sleep it comes in, a tick into it.
  door.t.waiter.wake_early_ms = 55;
  door.t.waiter.on_wait = [&] {
    ++waits;
    door.t.waiter.wake_early_ms = 55;
    if (waits == 2) door.t.serial.incoming = "a";
    if (waits == 4) door.t.serial.incoming = "s";
  };
  door.state.MultitaskerPresent = true;
  EXPECT_EQ('s', WaitStopKey(door.state));
  EXPECT_EQ(4, waits);
}

TEST(StopKeysTest, SettingStopKeysWaitsUntilEarlierOutputHasLeft) {
  DeviceDoor door;
  door.state.MultitaskerPresent = true;
  door.t.serial.transmit_empty = false;
  int waits = 0;
  // The port reports unsent output until the third wait, so returning earlier or waiting longer
  // would both show in the count.
  door.t.waiter.on_wait = [&] {
    if (++waits == 3) door.t.serial.transmit_empty = true;
  };
  SetStopKeys(door.state, "sS");
  EXPECT_EQ(3, waits);
  EXPECT_EQ("sS", door.state.text.StopKeys.view());
}

TEST(StopKeysTest, ALocalCallerNeverTouchesTheModem) {
  DeviceDoor door;
  door.state.LocalMode = true;
  door.t.serial.transmit_empty = false;  // would hold SetStopKeys if it asked
  // Clears whatever setting up the door may have logged, so that the log speaks for the stop keys
  // alone.
  door.t.serial.calls.clear();
  SetStopKeys(door.state, "s");
  door.t.keyboard.Type("s");
  EXPECT_EQ('s', WaitStopKey(door.state));
  EXPECT_TRUE(door.t.serial.calls.empty());
  // The s was typed beforehand, so the first look succeeds and there is nothing to idle for.
  EXPECT_TRUE(door.t.waiter.calls.empty());
}

TEST(StopKeysTest, WaitForKeyIgnoresEveryKeyOutsideItsSet) {
  DeviceDoor door;
  // Y, the blank, Up and r are dropped in turn before the carriage return matches; Up takes two
  // reads, one for its NUL and one for its scan code.
  door.t.serial.incoming = "Y \x1b[Ar\r";
  EXPECT_EQ('\r', WaitForKey(door.state, "\r"));
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty());
  EXPECT_TRUE(door.t.serial.incoming.empty());
}

TEST(StopKeysTest, WaitForKeyFoldsNoCaseAndGivesAnExtendedKeyAsNul) {
  DeviceDoor door;
  door.t.serial.incoming = "yY";
  EXPECT_EQ('Y', WaitForKey(door.state, "YN"));
  door.t.keyboard.PressExtended(kScanUp);
  // A NUL in the set lets any extended key end the wait, but the result does not tell which one it
  // was.
  EXPECT_EQ(0, WaitForKey(door.state, std::string_view("\0", 1)));
  EXPECT_TRUE(door.state.keys.LocalKeys.empty()) << "the scan code went with its NUL";
}

}  // namespace
}  // namespace tiva
