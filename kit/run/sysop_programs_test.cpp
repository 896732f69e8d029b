#include "kit/run/sysop_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/call/status_line.h"
#include "kit/call/status_line_testing.h"
#include "kit/core/multitasker.h"
#include "kit/core/std_output.h"
#include "kit/core/text_sink.h"
#include "kit/term/link.h"
#include "kit/term/write_direct.h"

namespace tiva {
namespace {

// Collects what the door writes to standard output, in order, so tests can search the text and
// compare positions.
struct Recording : TextSink {
  void Write(std::string_view text) override { written += text; }
  std::string written;
};

// A remote caller on COM1 whose door started from the test's folder, with
// the drop file and the log there and a command processor named.
class SysopProgramsTest : public ::testing::Test {
 protected:
  // Keys are installed once here, yet the tests set the function key texts later, which works
  // because FunctionKey reads them at each press.
  SysopProgramsTest() : original_dir_(door_.test.files.CurrentDirectory().value) {
    DetectEnvironment(state());
    InstallSysopProgramKeys(state());
    door_.test.environment.Set("COMSPEC", "/bin/sh");
    state().files.StartDir = door_.dir.path();
    state().files.ProgramDir = door_.dir.path() + "/";
    state().files.CurrentDir = door_.dir.path() + "/";
    state().files.ExitInfoPath = door_.dir.Path("EXITINFO.BBS");
    state().files.DefaultLogFile = door_.dir.Path("door.log");
    // These two flags are normally set in the course of StartDoor, which does not run here.
    state().files.ExitInfoRead = true;
    state().DoorStarted = true;
    state().output.StdOut = &out_;
    state().call.ShellOutText = "\r\nOut.\r\n";
    state().call.ShellBackText = "\r\nBack.\r\n";
    // The file has the full record size, so there is a drop file of valid length on disk.
    door_.dir.Write("EXITINFO.BBS", std::string(kExitInfoSize, '\0'));
    SetComPort(state(), 0);
    OpenLink(state());
    ShowStatusPage(state(), 1 + kForceRedraw);
  }
  ~SysopProgramsTest() override { (void)door_.test.files.ChangeDirectory(original_dir_); }

  DoorState& state() { return door_.state; }
  void Press(std::uint8_t scan) { state().call.SysopKeyTable[scan](); }
  const std::vector<ExecRequest>& Runs() const { return door_.test.exec.runs; }

  StatusDoor door_;
  Recording out_;
  // Initialised from door_, so it has to be declared after it.
  std::string original_dir_;
};

// Each of the ten keys is tried with every kind of text. "  #BULLET  " is trimmed, loses its "#"
// and shows BULLET.ASC; "  *C /C DIR  " runs the program named by COMSPEC with /C and DIR; a
// leading "?" stops even a valid command.
TEST_F(SysopProgramsTest, FunctionKeysRunDisplayOrIgnoreTheirText) {
  door_.dir.Write("BULLET.ASC", "Today's bulletin");
  struct Case {
    const char* text;
    bool runs;
    std::vector<std::string> arguments;
    bool shows_bulletin;
  };
  const Case cases[] = {
      {"", false, {}, false},           {"   ", false, {}, false},     {"?*C /C DIR", false, {}, false},
      {"  #BULLET  ", false, {}, true}, {"#NOSUCH", false, {}, false}, {"  *C /C DIR  ", true, {"/C", "DIR"}, false},
  };
  for (int key = 1; key <= 10; ++key) {
    for (const Case& c : cases) {
      state().files.ConfigRa.SetFunctionKeyText(static_cast<std::size_t>(key), c.text);
      // Cleared for each case, so that the counts below belong to a single press.
      door_.test.exec.runs.clear();
      out_.written.clear();
      Press(static_cast<std::uint8_t>(sysop_scan::kAltF1 + key - 1));
      ASSERT_EQ(Runs().size(), c.runs ? 1U : 0U) << key << " " << c.text;
      if (c.runs) {
        EXPECT_EQ(Runs()[0].program, "/bin/sh");
        EXPECT_EQ(Runs()[0].arguments, c.arguments);
      }
      const bool shown = out_.written.find("Today's bulletin") != std::string::npos;
      EXPECT_EQ(shown, c.shows_bulletin) << key << " " << c.text;
    }
    // Empties this key's text so that a later key cannot pass by picking up the wrong entry.
    state().files.ConfigRa.SetFunctionKeyText(static_cast<std::size_t>(key), "");
  }
}

TEST_F(SysopProgramsTest, ACommandKeyClearsTheScreenBeforeTheProgram) {
  state().files.ConfigRa.SetFunctionKeyText(3, "*C");
  WriteDirect(state(), 0, 5, "left over");
  door_.test.exec.while_running = [&](const ExecRequest&) {
    EXPECT_EQ(door_.Row(5), std::string(kScreenColumns, ' '));
  };
  Press(sysop_scan::kAltF1 + 2);
  // Also proves that the check inside the hook was carried out.
  EXPECT_EQ(Runs().size(), 1U);
}

TEST_F(SysopProgramsTest, TheShellGetsTheWholeScreenAndGivesItBackAsItWas) {
  Write(state(), "Is the SysOp in?");
  // Set after the prompt is written, so the shell has to switch the remote side on for its texts
  // and off again afterwards.
  state().link.RemoteOff = true;
  const std::string row0 = door_.Row(0);
  const std::string status = door_.Row(kStatusRow1);
  const int cursor_column = door_.test.screen.CursorColumn();

  door_.test.exec.while_running = [&](const ExecRequest& request) {
    EXPECT_EQ(request.program, "/bin/sh");
    EXPECT_TRUE(request.arguments.empty());
    // The status line is off during the shell, which is why even its rows must be blank in the
    // loop below.
    EXPECT_EQ(state().files.ExitInfo.StatusPage(), kStatusLineOff);
    EXPECT_FALSE(state().link.RemoteOff);
    for (int row = 0; row < kScreenRows; ++row) EXPECT_EQ(door_.Row(row), std::string(kScreenColumns, ' ')) << row;
    // The second text may only go out once the shell has ended.
    EXPECT_EQ(out_.written.find("Back."), std::string::npos);
  };
  Press(sysop_scan::kAltJ);

  ASSERT_EQ(Runs().size(), 1U);
  EXPECT_EQ(door_.Row(0), row0);
  EXPECT_EQ(door_.Row(kStatusRow1), status);
  EXPECT_EQ(door_.test.screen.CursorColumn(), cursor_column);
  EXPECT_EQ(state().files.ExitInfo.StatusPage(), 1);
  EXPECT_TRUE(state().link.RemoteOff);
  const std::string& sent = out_.written;
  const std::size_t out = sent.find("\r\nOut.\r\n");
  ASSERT_NE(out, std::string::npos);
  // Searching from the position of the first text proves the order of the two.
  EXPECT_NE(sent.find("\r\nBack.\r\n", out), std::string::npos);
}

TEST_F(SysopProgramsTest, WithoutASysopTerminalTheShellIsNotRunAndTheStatusLineSaysSo) {
  door_.test.console.has_terminal = false;
  Press(sysop_scan::kAltJ);
  EXPECT_TRUE(Runs().empty());
  EXPECT_EQ(out_.written.find("Out."), std::string::npos) << "the caller is told nothing";
  EXPECT_TRUE(door_.Row(kStatusRow2).starts_with("no sysop terminal for a shell here")) << door_.Row(kStatusRow2);
  // A command key's program needs no terminal of its own: it still runs.
  state().files.ConfigRa.SetFunctionKeyText(3, "/bin/true");
  Press(sysop_scan::kAltF1 + 2);
  EXPECT_EQ(Runs().size(), 1U);
}

// With ShellWithMCode at 0 the command is "*C" and runs directly, leaving the hook unused. With 1
// it is "*C*M", and the hook gets the program and empty parameters, hence "/bin/sh|".
TEST_F(SysopProgramsTest, TheShellGoesThroughTheDoorsHookWhenConfigRaAsks) {
  std::vector<std::string> hooked;
  state().call.RunProgramHook = [&](std::string_view program, std::string_view parameters) {
    hooked.push_back(std::string(program) + "|" + std::string(parameters));
  };
  Press(sysop_scan::kAltJ);
  EXPECT_TRUE(hooked.empty());
  EXPECT_EQ(Runs().size(), 1U);

  state().files.ConfigRa.SetShellWithMCode(1);
  Press(sysop_scan::kAltJ);
  EXPECT_EQ(hooked, (std::vector<std::string>{"/bin/sh|"}));
  // Still 1 from the first press: a shell handed to the hook is not run a second time by the kit.
  EXPECT_EQ(Runs().size(), 1U);
}

}  // namespace
}  // namespace tiva
