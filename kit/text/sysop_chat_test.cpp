#include "kit/text/sysop_chat.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/call/call_monitor.h"
#include "kit/input/key_input.h"
#include "kit/run/kit_hooks.h"
#include "kit/term/door_device_testing.h"
#include "kit/text/control_codes.h"

namespace tiva {
namespace {

constexpr std::uint32_t kTicksPerMinuteHere = 1092;

class SysopChatTest : public ::testing::Test {
 protected:
  SysopChatTest() {
    InstallCodeExpander(door.state);
    door.state.files.ExitInfo.SetMinutesLeft(30);
    door.state.call.SysopKeysEnabled = true;
    door.state.keys.InactivityEnabled = true;
    CallMonitor(door.state);  // the monitor's first look sets its tick mark
  }
  DeviceDoor door;
};

TEST_F(SysopChatTest, TheCallsTimeStandsStillAndComesBack) {
  bool frozen_inside = false;
  bool inactivity_inside = true;
  door.on_poll = [this, &frozen_inside, &inactivity_inside](int poll) {
    frozen_inside = door.state.call.TimeFrozen;
    inactivity_inside = door.state.keys.InactivityEnabled;
    // Ten minutes go by while the two talk; then the sysop presses Esc.
    if (poll < 10) door.t.clock.Advance(kTicksPerMinuteHere);
    if (poll == 10) door.t.keyboard.Type("\x1b");
  };
  door.state.keys.RemoteKeys = std::string_view("hi");
  SysopChat(door.state);
  EXPECT_TRUE(frozen_inside);
  EXPECT_FALSE(inactivity_inside) << "nobody is idle while the other types";
  EXPECT_EQ(30, door.state.files.ExitInfo.MinutesLeft());
  EXPECT_FALSE(door.state.call.TimeFrozen);
  EXPECT_TRUE(door.state.keys.InactivityEnabled);
  EXPECT_TRUE(door.state.call.SysopKeysEnabled);

  door.on_poll = nullptr;
  door.t.clock.Advance(kTicksPerMinuteHere);
  CallMonitor(door.state);
  EXPECT_EQ(29, door.state.files.ExitInfo.MinutesLeft()) << "the clock runs again afterwards";
}

TEST_F(SysopChatTest, EachSideTypesInItsOwnHalf) {
  door.state.files.ExitInfo.SetWantsChat(1);
  door.state.keys.RemoteKeys = std::string_view("caller\rtwo");
  door.t.keyboard.Type("sysop\b!");
  bool looked = false;
  door.on_poll = [this, &looked](int) {
    // Once every key has been taken, both halves are looked at.
    const bool typed =
        door.state.keys.RemoteKeys.empty() && door.state.keys.LocalKeys.empty() && !door.t.keyboard.KeyWaiting();
    if (typed && !looked) {
      looked = true;
      EXPECT_EQ(DeviceDoor::RowOf("syso!"), door.Row(1)) << "Backspace rubs out";
      EXPECT_EQ(DeviceDoor::RowOf("caller"), door.Row(13));
      EXPECT_EQ(DeviceDoor::RowOf("two"), door.Row(14));
      EXPECT_NE(std::string::npos, door.Row(12).find("Sysop breaking in for a chat:"));
      door.t.keyboard.Type("\x1b");
    }
  };
  SysopChat(door.state);
  EXPECT_TRUE(looked);
  EXPECT_EQ(DeviceDoor::RowOf("Sysop chat mode ended"), door.Row(1));
  EXPECT_EQ(0, door.state.files.ExitInfo.WantsChat()) << "the caller's request is answered";
}

TEST_F(SysopChatTest, APlainTerminalGetsTheLinesInTurn) {
  door.state.output.AnsiOn = false;
  door.state.keys.RemoteKeys = std::string_view("hi\rok");
  door.t.keyboard.Type("yes");
  bool looked = false;
  door.on_poll = [this, &looked](int) {
    const bool typed =
        door.state.keys.RemoteKeys.empty() && door.state.keys.LocalKeys.empty() && !door.t.keyboard.KeyWaiting();
    if (typed && !looked) {
      looked = true;
      door.t.keyboard.Type("\x1b");
    }
  };
  (void)door.TakeSent();
  SysopChat(door.state);
  const std::string sent = door.TakeSent();
  const std::size_t title = sent.find("Sysop breaking in for a chat:\r\n");
  ASSERT_NE(std::string::npos, title);
  EXPECT_NE(std::string::npos, sent.find("yes\r\nhi\r\nok", title)) << sent;
  EXPECT_EQ(std::string::npos, sent.find('\x1b')) << "no cursor codes: " << sent;
}

TEST_F(SysopChatTest, AltCIsTheSysopsChatKey) {
  InstallSysopChatKey(door.state);
  ASSERT_TRUE(door.state.call.SysopKeyTable[kChatScanCode]);
  door.t.keyboard.PressExtended(kChatScanCode);
  door.t.keyboard.Type("\x1b");
  PollKeys(door.state);
  EXPECT_EQ(DeviceDoor::RowOf("Sysop chat mode ended"), door.Row(1));
}

}  // namespace
}  // namespace tiva
