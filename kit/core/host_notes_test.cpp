#include "kit/core/host_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

struct RecordingSink : TextSink {
  void Write(std::string_view text) override { written += text; }
  std::string written;
};

struct HostNotesTest : ::testing::Test {
  HostNotesTest() {
    state.output.StdOut = &screen;
    state.hooks.core.Log = [this](std::string_view text) { logged.emplace_back(text); };
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    dir.Write("RA/CONFIG.RA", "c");
  }

  TestPlatform t;
  // Holds a reference to the platform, so it must be declared after the object that owns it.
  DoorState state{t.platform};
  RecordingSink screen;
  TempDir dir;
  std::vector<std::string> logged;
};

// The screen gets the bytes unchanged plus a line end, while the notice loses the bullet, which
// lies outside printable ASCII, and the blanks around the words.
TEST_F(HostNotesTest, AHaltingLineGoesToTheScreenAsItIsAndToTheErrorStreamPlain) {
  WriteHaltingLine(state, " \xFE No BBS system detected, halting !");
  WriteHaltingLine(state, "\xFE Error opening CONFIG.RA!");
  EXPECT_EQ(" \xFE No BBS system detected, halting !\r\n\xFE Error opening CONFIG.RA!\r\n", screen.written);
  EXPECT_EQ((std::vector<std::string>{"No BBS system detected, halting !", "Error opening CONFIG.RA!"}),
            state.HostNotices);
  EXPECT_TRUE(logged.empty()) << "the message itself is the BBS's to show, not to log";
}

TEST_F(HostNotesTest, AProblemIsLoggedOnlyOnceAUsableConfigNamesTheLog) {
  struct Case {
    bool config_read;
    std::uint8_t bbs_kind;
    bool logged;
  };
  const Case cases[] = {
      {false, bbs_kind::kRemoteAccess, false},  // still the stand-in defaults
      {true, bbs_kind::kNone, false},           // a Config.RA too old to trust
      {true, bbs_kind::kRemoteAccess, true},
  };
  for (const Case& c : cases) {
    // Notices and log lines are appended, so both lists are emptied before the next case.
    state.HostNotices.clear();
    logged.clear();
    state.files.ConfigRead = c.config_read;
    state.files.BbsKind = c.bbs_kind;
    NoteHostProblem(state, "TIVA_COM1 is not set");
    EXPECT_EQ(std::vector<std::string>{"TIVA_COM1 is not set"}, state.HostNotices);
    EXPECT_EQ(c.logged, logged == std::vector<std::string>{"TIVA_COM1 is not set"}) << c.config_read;
  }
  EXPECT_TRUE(screen.written.empty());
}

// The escape byte becomes one question mark, and the bullet, carriage return and line feed
// together leave just one more, so no terminal sequence survives in the notice.
TEST_F(HostNotesTest, OnlyPrintableTextReachesTheErrorStream) {
  NoteHostProblem(state, "TIVA_COM1=\x1B[2J\xFE\r\n: nonsense");
  EXPECT_EQ(std::vector<std::string>{"TIVA_COM1=?[2J?: nonsense"}, state.HostNotices);
}

TEST_F(HostNotesTest, PathsAreShownTheWayTheHostNamesThem) {
  struct Case {
    std::string path, shown;
  };
  // HostPathText cuts the path at its last separator until a front part maps, then adds the rest
  // with forward slashes. For drive Q: it tries the full path, Q:\RA and Q:, finds no separator
  // left and returns the path as written.
  const Case cases[] = {
      {"C:\\RA\\Config.RA", dir.path() + "/RA/CONFIG.RA"},                     // mapped and matched
      {"C:\\RA\\NODE1\\EXITINFO.BBS", dir.path() + "/RA/NODE1/EXITINFO.BBS"},  // no such directory
      {dir.path() + "/RA\\EXITINFO.BBS", dir.path() + "/RA/EXITINFO.BBS"},     // a new file
      {"/srv/none\\NODE1\\EXITINFO.BBS", "/srv/none/NODE1/EXITINFO.BBS"},
      {"Q:\\RA\\EXITINFO.BBS", "Q:\\RA\\EXITINFO.BBS"},  // a drive mapped nowhere
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, HostPathText(state, c.path)) << c.path;
}

// Both a fault location and a file name are needed; the last case has a file but is an ordinary
// end, so it gives no cause.
TEST_F(HostNotesTest, ARunTimeErrorNamesItsFileWhenItHasOne) {
  ProgramEnd named{106, true, 0x1BA, "C:\\RA\\Config.RA"};
  EXPECT_EQ("run-time error 106 on " + dir.path() + "/RA/CONFIG.RA: invalid numeric format",
            RunErrorCause(state, named));
  EXPECT_EQ("", RunErrorCause(state, ProgramEnd{2, true, 0x1BA, {}}));
  EXPECT_EQ("", RunErrorCause(state, ProgramEnd{0, false, 0, "C:\\RA\\Config.RA"}));
}

}  // namespace
}  // namespace tiva
