#include "kit/bbsfiles/user_does.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/bbsfiles/exclusive_file.h"
#include "kit/bbsfiles/node_files.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/failing_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Drive C: is the scratch directory, with the BBS in C:\RA and a node
// files directory C:\RA\NODES; the caller is on node 3 of a multi-node
// system.
class UserDoesTest : public ::testing::Test {
 protected:
  UserDoesTest() {
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    dir.MakeDir("RA/NODES");
    state.files.SystemDir = "C:\\RA\\";
    state.files.ConfigRa.SetMultiNode(1);
    state.NodeNumber = 3;
  }

  TestPlatform t;
  HookedDoorState state{t.platform};
  TempDir dir;
};

TEST_F(UserDoesTest, TheNodeFilesLiveInNodeFilesDirOrElseInTheSystemDirectory) {
  struct Case {
    std::string_view node_files_dir;
    std::uint8_t node;
    std::string_view user_does, messages;
  };
  // A setting of blanks counts as none, and a separator is added only where one is needed:
  // C:\RA\NODES gets a backslash, while the forms ending in a backslash, a slash or a colon get
  // nothing. The node number is not padded.
  constexpr Case kCases[] = {
      {"", 3, "C:\\RA\\UserDoes.3", "C:\\RA\\NODE3.RA"},
      {"", 10, "C:\\RA\\UserDoes.10", "C:\\RA\\NODE10.RA"},
      {"   ", 3, "C:\\RA\\UserDoes.3", "C:\\RA\\NODE3.RA"},
      {"C:\\RA\\NODES", 12, "C:\\RA\\NODES\\UserDoes.12", "C:\\RA\\NODES\\NODE12.RA"},
      {"C:\\RA\\NODES\\", 1, "C:\\RA\\NODES\\UserDoes.1", "C:\\RA\\NODES\\NODE1.RA"},
      {"D:", 255, "D:UserDoes.255", "D:NODE255.RA"},
      {"/srv/bbs/nodes/", 2, "/srv/bbs/nodes/UserDoes.2", "/srv/bbs/nodes/NODE2.RA"},
  };
  for (const Case& c : kCases) {
    state.files.ConfigRa.SetNodeFilesDir(c.node_files_dir);
    state.NodeNumber = c.node;
    EXPECT_EQ(UserDoesPath(state), c.user_does) << "\"" << c.node_files_dir << "\", node " << int{c.node};
    EXPECT_EQ(NodeMessagePath(state), c.messages) << "\"" << c.node_files_dir << "\", node " << int{c.node};
  }
}

TEST_F(UserDoesTest, TheTextIsWrittenAsOneLineOfAtMostSeventyCharacters) {
  const std::string seventy(70, 'x');
  struct Case {
    std::string text, file;
  };
  // The limit counts the text without its line end: 75 characters are cut to 70, which makes a
  // file of 72 bytes.
  const Case cases[] = {
      {std::string(kUserDoesStartText), std::string(kUserDoesStartText) + "\r\n"},
      {"", "\r\n"},
      {seventy, seventy + "\r\n"},
      {seventy + "12345", seventy + "\r\n"},
      {std::string(300, 'y'), std::string(70, 'y') + "\r\n"},
  };
  for (const char* node_files_dir : {"", "C:\\RA\\NODES"}) {
    state.files.ConfigRa.SetNodeFilesDir(node_files_dir);
    const std::string file = *node_files_dir == 0 ? "RA/UserDoes.3" : "RA/NODES/UserDoes.3";
    for (const Case& c : cases) {
      // The old line takes 53 bytes, so a write that did not shorten the file would leave its tail
      // behind; the empty text, which must leave just 2 bytes, shows this best.
      dir.Write(file, "an older and much longer line that was there before\r\n");
      WriteUserDoes(state, c.text);
      EXPECT_EQ(dir.Read(file), c.file) << c.text.size() << " characters into " << file;
    }
  }
}

TEST_F(UserDoesTest, TheFileIsWrittenWithNoOtherProgramLetIn) {
  FaultyFiles files(t.files);
  t.platform.files = &files;
  WriteUserDoes(state, "Paging the sysop");
  // Put back before the ASSERT, which leaves the test at once when it fails: the fixture must not
  // keep pointing to a wrapper that is gone.
  t.platform.files = &t.files;
  ASSERT_EQ(files.openings.size(), 1u);
  // The DOS open mode: 1 for writing only, 0x10 to deny all sharing.
  EXPECT_EQ(files.openings[0].mode, 0x11);
  EXPECT_EQ(files.openings[0].path, "C:\\RA\\UserDoes.3");
}

TEST_F(UserDoesTest, NothingIsWrittenOnASingleNodeSystemOrForANodeNotKnownForSure) {
  struct Case {
    std::uint8_t multi_node;
    bool node_unknown;
  };
  constexpr Case kCases[] = {{0, false}, {1, true}, {0, true}};
  for (const Case& c : kCases) {
    state.files.ConfigRa.SetMultiNode(c.multi_node);
    state.files.NodeUnknown = c.node_unknown;
    WriteUserDoes(state, "Using a door");
    EXPECT_FALSE(dir.Exists("RA/UserDoes.3")) << "MultiNode " << int{c.multi_node} << ", unknown " << c.node_unknown;
  }
  // The file of whoever really is on node 3 stays as it is.
  dir.Write("RA/UserDoes.3", "Reading mail\r\n");
  // MultiNode is 0 and the node unknown here, as the last case left them.
  WriteUserDoes(state, "Using a door");
  EXPECT_EQ(dir.Read("RA/UserDoes.3"), "Reading mail\r\n");
}

// The door goes on, but the sysop hears of it once, and no empty or cut
// line is left for the other nodes to read.
TEST_F(UserDoesTest, WriteFailuresAreToldOnceAndLeaveNoHalfWrittenFile) {
  state.files.ConfigRa.SetNodeFilesDir("C:\\RA\\MISSING");
  WriteUserDoes(state, "Using a door");
  EXPECT_FALSE(dir.Exists("RA/MISSING"));
  ASSERT_EQ(state.HostNotices.size(), 1u);
  EXPECT_EQ(state.HostNotices[0].find(dir.Path("RA/MISSING/UserDoes.3") + " cannot be written (path not found)"), 0u)
      << state.HostNotices[0];

  state.files.ConfigRa.SetNodeFilesDir("");
  FaultyFiles files(t.files);
  files.write_error = dos_error::kDiskWriteError;
  t.platform.files = &files;
  WriteUserDoes(state, "Using a door");
  t.platform.files = &t.files;
  EXPECT_EQ(files.closes, 1) << "the file is still closed";
  EXPECT_FALSE(dir.Exists("RA/UserDoes.3")) << "no empty line is left";
  EXPECT_EQ(state.HostNotices.size(), 1u) << "told once per run";

  state.files.NodeFileProblemTold = false;
  FailingFiles full(t.files);
  full.fail = FileStep::kWrite;
  t.platform.files = &full;
  WriteUserDoes(state, "Using a door");
  t.platform.files = &t.files;
  ASSERT_EQ(state.HostNotices.size(), 2u);
  EXPECT_NE(state.HostNotices[1].find("cannot be written (no space left on device)"), std::string::npos);
}

TEST_F(UserDoesTest, ALineAnotherProgramHoldsIsLeftAloneAfterAboutASecond) {
  dir.Write("RA/UserDoes.3", "Reading mail\r\n");
  // The holder lets others in, but an opening that denies all sharing still fails while another
  // handle is open.
  const IoValue<FileHandle> holder = t.files.Open("C:\\RA\\UserDoes.3", open_mode::kRead | open_mode::kDenyNone);
  ASSERT_TRUE(holder.ok());
  WriteUserDoes(state, "Using a door");
  EXPECT_EQ(dir.Read("RA/UserDoes.3"), "Reading mail\r\n");
  // Exact equality needs a clock that starts at 0 and moves only by the waits inside the call.
  EXPECT_EQ(t.clock.MonotonicMilliseconds(), kExclusiveWaitLimitMs);
  ASSERT_TRUE(t.files.Close(holder.value).ok());
}

TEST_F(UserDoesTest, DeletingWorksWhateverMultiNodeSays) {
  for (const std::uint8_t multi_node : {std::uint8_t{1}, std::uint8_t{0}}) {
    state.files.ConfigRa.SetMultiNode(multi_node);
    // Upper case on disk, while the path asks for UserDoes.3: the file is found whatever the case
    // of its name.
    dir.Write("RA/USERDOES.3", "Using a door\r\n");
    DeleteUserDoes(state);
    EXPECT_FALSE(dir.Exists("RA/USERDOES.3")) << "MultiNode " << int{multi_node};
    DeleteUserDoes(state);  // no file: nothing to report
  }
  state.files.ConfigRa.SetNodeFilesDir("C:\\RA\\NODES");
  dir.Write("RA/UserDoes.3", "in the system directory\r\n");
  dir.Write("RA/NODES/UserDoes.3", "in the node files directory\r\n");
  DeleteUserDoes(state);
  EXPECT_FALSE(dir.Exists("RA/NODES/UserDoes.3"));
  EXPECT_TRUE(dir.Exists("RA/UserDoes.3")) << "only the file of the directory in use";
}

TEST_F(UserDoesTest, TheLineOfANodeNotKnownForSureIsNotDeleted) {
  dir.Write("RA/UserDoes.3", "Reading mail\r\n");
  // MultiNode is still 1 from the fixture, so the unknown node alone keeps the file.
  state.files.NodeUnknown = true;
  DeleteUserDoes(state);
  EXPECT_TRUE(dir.Exists("RA/UserDoes.3"));
}

}  // namespace
}  // namespace tiva
