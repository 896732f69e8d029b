#include "kit/run/start_door.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/bbsfiles/page_stat.h"
#include "kit/core/multitasker.h"
#include "kit/node/system_log.h"
#include "kit/run/exit_handler.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/run/kit_init.h"
#include "kit/term/local_console.h"
#include "kit/text/code_info_files.h"
#include "kit/text/display_file.h"
#include "kit/util/text_utils.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"
#include "tools/sample_system.h"

namespace tiva {
namespace {

// Brings a door to the point just before StartDoor, so that a test can still change the tree or
// the platform first. The members are declared in the order they depend on each other: state is
// built on t, and screen on state.
class StartDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WriteSampleSystem(dir.path(), options), "");
    // Drive C: is mapped to the temporary folder, so C:\RA means the RA folder inside it.
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    t.environment.Set("RA", "C:\\RA");
    const IoValue<std::string> start = t.files.CurrentDirectory();
    ASSERT_TRUE(start.ok());
    original_dir = start.value;
    // This must come before KitInit, which takes StartDir and CurrentDir from the current
    // directory; StartDoor then looks for EXITINFO.BBS in CurrentDir.
    ASSERT_TRUE(t.files.ChangeDirectory(dir.path() + "/RA/NODE1").ok());
    state.output.StdOut = &screen;
    DetectEnvironment(state);
    KitInit(state);
  }
  // Leaves the temporary folder before dir is destroyed, since TearDown runs ahead of the members'
  // destructors.
  void TearDown() override { (void)t.files.ChangeDirectory(original_dir); }

  // Reads the bytes on disk, not the record in the state, so a test sees what the handler really
  // wrote.
  std::string DropFile() const { return dir.Read("RA/NODE1/EXITINFO.BBS"); }

  SampleSystemOptions options;
  TempDir dir;
  TestPlatform t;
  HookedDoorState state{t.platform};
  LocalConsole screen{state};
  std::string original_dir;
};

TEST_F(StartDoorTest, KitInitSetsDirectoriesAndDefaults) {
  EXPECT_EQ(state.NodeNumber, 1);
  EXPECT_EQ(state.files.DorInfoPort, 0);
  EXPECT_FALSE(state.DoorStarted);
  EXPECT_EQ(state.files.BbsTypes[0].name.view(), "RA v2.00");
  EXPECT_EQ(state.files.StartDir, dir.path() + "/RA/NODE1");
  // The closing slash matters, because StartDoor appends "EXITINFO.BBS" directly to CurrentDir,
  // and the default log name to ProgramDir in the same way.
  EXPECT_EQ(state.files.CurrentDir, state.files.StartDir + "/");
  ASSERT_FALSE(state.files.ProgramDir.empty());
  EXPECT_EQ(state.files.ProgramDir.back(), '/') << state.files.ProgramDir;
  EXPECT_TRUE(state.call.SysopKeysEnabled);
  EXPECT_TRUE(state.keys.InactivityEnabled);
}

// The folder the host knows the program was started from is the door's
// own; without it, the running program's folder is.
TEST_F(StartDoorTest, KitInitTakesTheProgramFolderTheHostKnows) {
  const IoValue<std::string> program = t.files.ProgramPath();
  ASSERT_TRUE(program.ok());
  EXPECT_EQ(state.files.ProgramDir, program.value.substr(0, program.value.rfind('/') + 1));
  t.platform.program_folder = dir.path() + "/DOORS/QUIBO/";
  HookedDoorState started(t.platform);
  LocalConsole console(started);
  started.output.StdOut = &console;
  KitInit(started);
  EXPECT_EQ(started.files.ProgramDir, dir.path() + "/DOORS/QUIBO/");
  ASSERT_FALSE(started.files.DoorPlaces.empty());
  EXPECT_EQ(started.files.DoorPlaces.front(), dir.path() + "/DOORS/QUIBO/");
}

TEST_F(StartDoorTest, StartsALocalCallFromTheDropFile) {
  StartDoor(state);
  EXPECT_TRUE(state.DoorStarted);
  EXPECT_TRUE(state.files.ExitInfoRead);
  // LocalMode is derived from a speed of 0 in the drop file.
  EXPECT_TRUE(state.LocalMode);
  // StartDoor first switches ANSI on for everyone and at its end sets it from the user's flag, so
  // this checks the flag and not the early default.
  EXPECT_TRUE(state.output.AnsiOn);
  EXPECT_EQ(state.files.BbsKind, bbs_kind::kRemoteAccess);
  EXPECT_EQ(state.files.ExitInfo.UserName().view(), options.user_name);
}

// A second pass through ResetForStart would clear ExitInfo and lose the 7 minutes and the security
// of 255; the DoorStarted test at the top of StartDoor prevents that.
TEST_F(StartDoorTest, ASecondStartKeepsWhatTheDoorChanged) {
  StartDoor(state);
  state.files.ExitInfo.SetMinutesLeft(7);
  state.files.ExitInfo.SetSecurity(255);
  StartDoor(state);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 7);
  EXPECT_EQ(state.files.ExitInfo.Security(), 255);
  EXPECT_TRUE(state.files.ExitInfoRead);
}

TEST_F(StartDoorTest, TheExitHandlerWritesTheDropFileBackAndReturnsHome) {
  StartDoor(state);
  state.files.ExitInfo.SetMinutesLeft(42);
  // Moves away first, so that finding StartDir current at the end proves the handler changed back.
  ASSERT_TRUE(t.files.ChangeDirectory(dir.path()).ok());
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  ExitInfoRecord written;
  const std::string bytes = DropFile();
  // The size is asserted before the copy, because the bytes go into a record of fixed size.
  ASSERT_EQ(bytes.size(), kExitInfoSize);
  std::copy(bytes.begin(), bytes.end(), written.Bytes().begin());
  EXPECT_EQ(written.MinutesLeft(), 42);
  EXPECT_EQ(t.files.CurrentDirectory().value, state.files.StartDir);
}

TEST_F(StartDoorTest, ARunTimeErrorKeepsItsNumberAndStillWritesBack) {
  StartDoor(state);
  const std::string before = DropFile();
  EXPECT_EQ(ExitHandler(state, ProgramEnd{106, true, 0x1BA, {}}), 106);
  EXPECT_NE(DropFile(), "");
  // Only bytes 0 to 1306 have to match; the handler may change what follows them.
  EXPECT_EQ(DropFile().substr(0, 1307), before.substr(0, 1307));
}

// The line is expected in RA.LOG, not in the TIVA.LOG that StartDoor sets as a default, so the log
// name must have come from the system's own configuration. The offset 0x01BA is printed as four
// hex digits.
TEST_F(StartDoorTest, ARunTimeErrorIsLoggedWithItsLocation) {
  StartDoor(state);
  EXPECT_EQ(ExitHandler(state, ProgramEnd{106, true, 0x01BA, {}}), 106);
  const std::string log = dir.Read("RA/RA.LOG");
  EXPECT_NE(log.find("Runtime error 106 at 0000:01BA within door, back to the BBS."), std::string::npos) << log;
}

TEST_F(StartDoorTest, TheDropFileNamesThePageShownBeforeTheEnd) {
  StartDoor(state);
  state.files.ExitInfo.SetStatusPage(3);
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  // Page 3 set in memory must appear at offset 2263 of the file, counted from zero.
  EXPECT_EQ(static_cast<std::uint8_t>(DropFile()[2263]), 3);
}

// The failed change of directory turns exit code 0 into 3, yet the 9 minutes are on disk, so
// writing back comes before returning to StartDir.
TEST_F(StartDoorTest, AnErrorInsideTheHandlerStillLeavesTheDropFileWritten) {
  StartDoor(state);
  state.files.ExitInfo.SetMinutesLeft(9);
  state.files.StartDir = dir.Path("gone");  // changing back fails: path not found
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 3);
  ExitInfoRecord written;
  const std::string bytes = DropFile();
  std::copy(bytes.begin(), bytes.end(), written.Bytes().begin());
  EXPECT_EQ(written.MinutesLeft(), 9);
  EXPECT_TRUE(state.Exiting);
}

// StartDoor is not called here, so no drop file has been read and there is nothing valid to write
// back; the code 3 passes through unchanged.
TEST_F(StartDoorTest, AnEndingBeforeStartLeavesTheDropFileAlone) {
  const std::string before = DropFile();
  EXPECT_EQ(ExitHandler(state, ProgramEnd{3, true, 1, {}}), 3);
  EXPECT_EQ(DropFile(), before);
}

// The host always shares files between nodes; finding that out must not
// open the command interpreter, which every node runs.
TEST_F(StartDoorTest, FindsFileSharingWithoutOpeningTheCommandInterpreter) {
  // The interpreter really exists and COMSPEC names it, so an attempt to open it would have a file
  // to find.
  dir.Write("COMMAND.COM", "interpreter");
  t.environment.Set("COMSPEC", "C:\\COMMAND.COM");
  FaultyFiles files(t.files);
  t.platform.files = &files;
  StartDoor(state);
  // The real files are put back before the local wrapper goes out of scope, because the fixture
  // uses the platform again later.
  t.platform.files = &t.files;
  EXPECT_TRUE(state.files.SharePresent);
  // With no recorded openings the loop below would pass without checking anything.
  ASSERT_FALSE(files.openings.empty());
  for (const FaultyFiles::Opening& opening : files.openings) {
    // Takes what follows the last slash or backslash. Without either, npos + 1 wraps to 0 and the
    // whole path is the name.
    const std::string name = UpCaseText(opening.path.substr(opening.path.find_last_of("\\/") + 1)).str();
    EXPECT_NE(name, "COMMAND.COM") << opening.path;
  }
  EXPECT_EQ(dir.Read("COMMAND.COM"), "interpreter");
}

// What a start on the fixture's tree, remade with other options, leaves:
// the node, whether it is known, and the system log.
struct NodeStart {
  std::uint8_t node;
  bool unknown;
  std::string log;
};

class StartDoorNodeTest : public StartDoorTest {
 protected:
  // Uses a door of its own, not the fixture's state, because StartDoor does nothing on a door
  // already started and each case needs a fresh node number. The old log is deleted first so that
  // only this run's lines are counted.
  NodeStart StartWith(const SampleSystemOptions& remade) {
    // EXPECT is used here because ASSERT can only stand in a function returning void.
    EXPECT_EQ(WriteSampleSystem(dir.path(), remade), "");
    (void)t.files.Delete(dir.Path("RA/RA.LOG"));
    HookedDoorState door{t.platform};
    LocalConsole console{door};
    door.output.StdOut = &console;
    DetectEnvironment(door);
    KitInit(door);
    StartDoor(door);
    EXPECT_EQ(ExitHandler(door, ProgramEnd{}), 0);
    return {door.NodeNumber, door.files.NodeUnknown, dir.Read("RA/RA.LOG")};
  }
};

// Counts matches, overlapping ones included, as the search resumes one character further on. An
// empty part would match at every position, so callers must not pass one.
std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A node counts as unknown only on a multi-node system where the caller cannot be found; the
// number then stays 1. With the caller on node 3 of 4 but not on line, the result is node 1,
// unknown, with the kMissing note. A single-node system gives node 1 without a note, but still
// takes node 2 when UserOn names it.
TEST_F(StartDoorNodeTest, TheNodeComesFromUserOnAndAnUnknownOneIsLoggedOnce) {
  constexpr std::string_view kMissing = "Caller not found in UserOn.BBS; node files left alone.";
  constexpr std::string_view kUnreadable = "UserOn.BBS could not be read; node files left alone.";
  struct Case {
    const char* what;
    std::uint8_t node, user_on_nodes;
    bool caller_on_line, write_user_on, multi_node;
    std::uint8_t shown_node;
    bool unknown;
    std::string_view note;
  };
  constexpr Case kCases[] = {
      {"the caller on node 3 of 4", 3, 4, true, true, true, 3, false, ""},
      {"on node 1 alone", 1, 1, true, true, true, 1, false, ""},
      {"not on line", 3, 4, false, true, true, 1, true, kMissing},
      {"no UserOn.BBS", 3, 4, true, false, true, 1, true, kUnreadable},
      {"not on line, single node", 3, 4, false, true, false, 1, false, ""},
      {"no UserOn.BBS, single node", 3, 4, true, false, false, 1, false, ""},
      {"on node 2 of a single-node system", 2, 2, true, true, false, 2, false, ""},
  };
  for (const Case& c : kCases) {
    SampleSystemOptions remade;
    remade.node = c.node;
    remade.user_on_nodes = c.user_on_nodes;
    remade.caller_on_line = c.caller_on_line;
    remade.write_user_on = c.write_user_on;
    remade.multi_node = c.multi_node;
    const NodeStart start = StartWith(remade);
    EXPECT_EQ(start.node, c.shown_node) << c.what;
    EXPECT_EQ(start.unknown, c.unknown) << c.what;
    // Both notes contain "UserOn.BBS", so one match here and one for the exact note below rule out
    // a second or a wrong line.
    EXPECT_EQ(Count(start.log, "UserOn.BBS"), c.note.empty() ? 0u : 1u) << c.what << ":\n" << start.log;
    if (!c.note.empty()) {
      EXPECT_EQ(Count(start.log, c.note), 1u) << c.what << ":\n" << start.log;
    }
  }
}

TEST_F(StartDoorNodeTest, TheLogLineOfAnUnknownNodeNamesNodeOne) {
  SampleSystemOptions remade;
  remade.caller_on_line = false;
  const NodeStart start = StartWith(remade);
  // The two digits after RA are the node number, which is 1 even though the node is unknown.
  EXPECT_NE(start.log.find(" RA01 Caller not found in UserOn.BBS; node files left alone.\r\n"), std::string::npos)
      << start.log;
}

TEST_F(StartDoorTest, TheUserDoesLineIsThereFromTheStartToEveryEnding) {
  struct Case {
    std::string name;
    ProgramEnd end;
    int code;
  };
  const Case cases[] = {
      {"the door's own end", ProgramEnd{}, 0},
      {"a halt", ProgramEnd{0, false, 0, {}}, 0},
      {"a run-time error", ProgramEnd{2, true, 0x1BA, {}}, 2},
  };
  for (const Case& c : cases) {
    // Each ending gets its own platform and door, since a door that has been through ExitHandler
    // cannot be started afresh.
    TestPlatform platform;
    platform.environment.Set("TIVA_DRIVE_C", dir.path());
    platform.environment.Set("RA", "C:\\RA");
    HookedDoorState run(platform.platform);
    LocalConsole console(run);
    run.output.StdOut = &console;
    DetectEnvironment(run);
    KitInit(run);
    StartDoor(run);
    EXPECT_EQ(dir.Read("RA/UserDoes.1"), "Using a door created with TIVA v3.00\r\n") << c.name;
    EXPECT_EQ(ExitHandler(run, c.end), c.code) << c.name;
    EXPECT_FALSE(dir.Exists("RA/UserDoes.1")) << c.name;
  }
}

// The UserDoes file is removed before the change of directory, so the failure there, code 3, comes
// too late to leave it behind.
TEST_F(StartDoorTest, TheUserDoesLineGoesEvenWhenALaterStepOfTheHandlerFails) {
  StartDoor(state);
  ASSERT_TRUE(dir.Exists("RA/UserDoes.1"));
  state.files.StartDir = dir.Path("gone");
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 3);
  EXPECT_FALSE(dir.Exists("RA/UserDoes.1"));
}

// A folder that does not exist makes writing back fail. Removing the UserDoes line comes after
// that step and is not reached, while the exit code stays 0.
TEST_F(StartDoorTest, TheUserDoesLineStaysWhenTheDropFileCannotBeWrittenBack) {
  StartDoor(state);
  state.files.ExitInfoPath = dir.Path("gone/EXITINFO.BBS");
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  EXPECT_TRUE(dir.Exists("RA/UserDoes.1")) << "the handler stops where writing back ended the program";
}

TEST_F(StartDoorTest, ASingleNodeSystemWritesNoUserDoesLineButDeletesAnOldOne) {
  SampleSystemOptions single;
  single.multi_node = false;
  // Remaking the tree after KitInit is early enough, because StartDoor is what reads the
  // configuration.
  ASSERT_EQ(WriteSampleSystem(dir.path(), single), "");
  StartDoor(state);
  EXPECT_FALSE(dir.Exists("RA/UserDoes.1"));
  // Deletion does not depend on this run having written the file: the handler removes it on a
  // single-node system too.
  dir.Write("RA/UserDoes.1", "left by a crashed program\r\n");
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  EXPECT_FALSE(dir.Exists("RA/UserDoes.1"));
}

TEST_F(StartDoorTest, AMessageWaitingAtTheStartIsShownOnTheFirstScreenAndRemoved) {
  dir.Write("RA/NODE1.RA", "Welcome from node 2\x01\r\n");
  std::string shown;
  // Runs while StartDoor is waiting, when the message is still on the screen; the ClearScreen that
  // ends the start wipes it.
  t.waiter.on_wait = [&] {
    std::string row;
    // "Welcome from node 2" is 19 characters long, so columns 0 to 18 are compared.
    for (int c = 0; c < 19; ++c) row += static_cast<char>(t.screen.CharAt(c, 0));
    // The empty test on shown makes sure that Enter is typed only once, however often the wait is
    // entered.
    if (shown.empty() && row == "Welcome from node 2") {
      shown = row;
      EXPECT_TRUE(dir.Exists("RA/UserDoes.1")) << "the other nodes already see the caller in the door";
      t.keyboard.Type("\r");
    }
  };
  StartDoor(state);
  EXPECT_EQ(shown, "Welcome from node 2");
  EXPECT_FALSE(dir.Exists("RA/NODE1.RA"));
  EXPECT_EQ(t.screen.CharAt(0, 0), ' ') << "cleared again after the message";
}

// A file that is only read gets read access and no more; what is written
// asks for write access alone.
TEST_F(StartDoorTest, EveryFileIsOpenedWithTheAccessItNeeds) {
  FaultyFiles files(t.files);
  t.platform.files = &files;
  StartDoor(state);
  (void)DisplayFile(state, "quibo", " ", Paging::kOff);
  (void)ReadMsgInfo(state);
  LogLine(state, "Checked.");
  WritePageStat(state, page_stat::kOn);
  (void)PagingAllowed(state);
  EXPECT_EQ(ExitHandler(state, ProgramEnd{}), 0);
  t.platform.files = &t.files;

  constexpr std::uint8_t kAccess = 0x07;
  // The files that are written; each of those opens either reads or writes,
  // except that a file replaced whole is read and kept while its new
  // content is written beside it.
  std::map<std::string, int> writes = {
      {"EXITINFO.BBS", 0}, {"EXITINFO.BBS.NEW", 0}, {"PAGESTAT.RA", 0}, {"RA.LOG", 0}, {"USERDOES.1", 0}};
  for (const FaultyFiles::Opening& opening : files.openings) {
    const std::string name = UpCaseText(opening.path.substr(opening.path.find_last_of("\\/") + 1)).str();
    const int access = opening.mode & kAccess;
    const bool replaced = name == "EXITINFO.BBS" && access == open_mode::kReadWrite;
    // The node's lock is an exclusive record lock, which needs a handle
    // that may write.
    const bool node_lock = name == "NODELOCK.TIV" && access == open_mode::kReadWrite;
    const auto written = writes.find(name);
    if (node_lock) continue;
    if (written != writes.end() && (access == open_mode::kWrite || replaced)) {
      ++written->second;
    } else {
      EXPECT_EQ(access, open_mode::kRead) << opening.path;
    }
  }
  for (const auto& [name, count] : writes) EXPECT_GE(count, 1) << name;
  EXPECT_GE(files.openings.size(), 10u);
}

}  // namespace
}  // namespace tiva
