#include "kit/bbsfiles/drop_file_caller.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// The alias is left empty and the speed 0 so that the fallbacks for both are exercised; node 2
// differs from the default of 1.
DropFileCaller RemoteCaller() {
  DropFileCaller caller;
  caller.real_name = "Ann Caller";
  caller.security = 50;
  caller.minutes_left = 30;
  caller.speed = 0;
  caller.ansi = true;
  caller.node = 2;
  caller.link = "fd:5";
  caller.com = 1;
  return caller;
}

class DropFileCallerTest : public ::testing::Test {
 protected:
  DropFileCallerTest() { state.output.StdOut = &sink; }

  void Use(const DropFileCaller& caller) { UseDropFileCaller(state, caller, dir.Path("DOOR32.SYS"), "DOOR32.SYS"); }

  TestPlatform t;
  // Built on t.platform, so it has to be declared after `t`.
  HookedDoorState state{t.platform};
  RecordingSink sink;
  TempDir dir;
};

TEST_F(DropFileCallerTest, TheRecordHoldsTheCallerAndUsableDefaults) {
  Use(RemoteCaller());
  const ExitInfoRecord& record = state.files.ExitInfo;
  EXPECT_EQ(record.UserName().view(), "Ann Caller");
  EXPECT_EQ(record.UserHandle().view(), "Ann Caller");
  EXPECT_EQ(record.Security(), 50);
  EXPECT_EQ(record.MinutesLeft(), 30);
  // A socket has no speed; 0 would make the caller local.
  EXPECT_EQ(record.Speed(), RecordedSpeed(0));
  EXPECT_NE(record.Speed(), 0);
  EXPECT_NE(record.UserAttr() & user_attr::kAnsi, 0);
  EXPECT_NE(record.StatusPage(), 0);
  EXPECT_NE(record.ScreenLength(), 0);
  EXPECT_EQ(state.NodeNumber, 2);
  EXPECT_EQ(state.link.LinkSetting, "fd:5");
  // The port is filled in for a remote caller even when a link is named.
  EXPECT_EQ(state.files.DorInfoPort, 1);
}

TEST_F(DropFileCallerTest, TheSystemDirectoryIsTheDropFilesUnlessRaNamesOne) {
  Use(RemoteCaller());
  EXPECT_EQ(state.files.SystemDir, dir.path() + "/");
  // The environment is looked up on each call, so the second Use sees the new value.
  t.environment.Set("RA", "/srv/bbs");
  Use(RemoteCaller());
  EXPECT_EQ(state.files.SystemDir, "/srv/bbs/");
}

TEST_F(DropFileCallerTest, NoSystemLogUnlessTivaLogNamesOne) {
  // What StartDoor puts in Config.RA's place names the program's own log.
  state.files.ConfigRa.SetLogFile("/opt/door/TIVA.LOG");
  // Both places start with a name, so the empty results below prove they were overwritten.
  state.files.DefaultLogFile = "/opt/door/TIVA.LOG";
  Use(RemoteCaller());
  EXPECT_EQ(state.files.ConfigRa.LogFile().view(), "");
  EXPECT_EQ(state.files.DefaultLogFile, "");
  t.environment.Set("TIVA_LOG", dir.Path("door.log"));
  Use(RemoteCaller());
  EXPECT_EQ(state.files.ConfigRa.LogFile().view(), dir.Path("door.log"));
}

TEST_F(DropFileCallerTest, TheCommandLinesNodeWinsAndALocalCallerHasNoLink) {
  state.files.CommandLineNode = 7;
  DropFileCaller caller = RemoteCaller();
  // The link "fd:5" and port 1 stay set in the caller, so the empty values below come from `local`
  // alone.
  caller.local = true;
  Use(caller);
  EXPECT_EQ(state.NodeNumber, 7);
  EXPECT_EQ(state.files.ExitInfo.Speed(), 0);
  EXPECT_EQ(state.link.LinkSetting, "");
  EXPECT_EQ(state.files.DorInfoPort, 0);
}

TEST_F(DropFileCallerTest, ALinkOnTheCommandLineWinsOverAFileThatSaysLocal) {
  state.link.CommandLineLink = "tcp:127.0.0.1:4000";
  DropFileCaller caller = RemoteCaller();
  caller.local = true;
  caller.com = 0;  // DOOR.SYS's COM0:
  Use(caller);
  EXPECT_NE(state.files.ExitInfo.Speed(), 0) << "the caller is remote";
  EXPECT_EQ(state.files.DorInfoPort, 1);
}

TEST_F(DropFileCallerTest, TheEmulationSettingWinsOverTheFilesGraphics) {
  struct Case {
    const char* setting;
    bool file_ansi, ansi, avatar;
  };
  const Case cases[] = {
      {"avatar", true, true, true},  {"AVATAR", false, false, true}, {"ansi", false, true, false},
      {"plain", true, false, false}, {"", true, true, false},        {"vt52", true, true, false},
  };
  for (const Case& c : cases) {
    t.environment.Set("TIVA_EMULATION", c.setting);
    DropFileCaller caller = RemoteCaller();
    caller.ansi = c.file_ansi;
    Use(caller);
    EXPECT_EQ(state.files.ExitInfo.UserAttr() & user_attr::kAnsi, c.ansi ? user_attr::kAnsi : 0) << c.setting;
    EXPECT_EQ(state.files.ExitInfo.UserAttr2() & user_attr::kAvatar, c.avatar ? user_attr::kAvatar : 0) << c.setting;
  }
  EXPECT_EQ(state.HostNotices.size(), 1u) << "vt52 is named as no setting";
}

}  // namespace
}  // namespace tiva
