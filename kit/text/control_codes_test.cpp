#include "kit/text/control_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/multitasker.h"
#include "kit/input/key_input.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/run/kit_init.h"
#include "kit/run/start_door.h"
#include "kit/term/local_console.h"
#include "kit/term/remote_codes.h"
#include "kit/text/control_codes_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

SampleSystemOptions RemoteCaller() {
  SampleSystemOptions options;
  options.remote = true;
  return options;
}

// Counts over the port's whole call log, so a result covers everything since the door was built.
int DtrDrops(const FakeSerialPort& serial) {
  return static_cast<int>(std::count(serial.calls.begin(), serial.calls.end(), "SetDtr(0)"));
}

class ControlCodesTest : public ::testing::Test {
 protected:
  CodesDoor door{RemoteCaller()};
};

TEST_F(ControlCodesTest, CtrlAWaitsForEnterFromEitherSide) {
  // Three other keys stand before the Enter; the wait has to take them too and stop only at the
  // carriage return.
  door.t.serial.incoming = "xY \r";
  door.Feed("a\x01");
  EXPECT_TRUE(door.t.serial.incoming.empty());
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty()) << "Enter and the keys before it are taken";
  door.Feed("b");
  EXPECT_EQ(door.TakeSent(), "ab");
  EXPECT_EQ(door.Row(1), DeviceDoor::RowOf("ab"));
}

TEST_F(ControlCodesTest, CtrlGRingsTheCallersBellOnly) {
  // The bell is written in octal because a hex escape would take in the b after it. The same goes
  // for other codes here that are followed by a letter from a to f.
  door.Feed("a\007b");
  EXPECT_EQ(door.TakeSent(), "a\007b");
  EXPECT_EQ(door.Row(1), DeviceDoor::RowOf("ab"));
}

TEST_F(ControlCodesTest, CtrlWPausesASecondWithPollsGoingOn) {
  const std::uint32_t before = door.t.clock.Ticks();
  const int polls_before = door.polls;
  door.Feed("\x17");
  EXPECT_GE(door.t.clock.Ticks() - before, PauseTicks(1000));
  EXPECT_GE(door.polls - polls_before, 1);
  EXPECT_EQ(door.TakeSent(), "");
}

TEST_F(ControlCodesTest, CtrlLClearsBothScreens) {
  // In written text a form feed is an AVATAR clear, carried out before the
  // expander; the expander still clears when it is handed one.
  door.Feed("abc");
  // Drops the bytes of "abc", so that the next check sees the clear alone.
  door.TakeSent();
  EXPECT_EQ(ExpandCodeChar(door.state, 0x0C).view(), "");
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(":\b \b\x1b[0;36m\x1b[2J\x1b[H"));
  EXPECT_EQ(door.Row(1), DeviceDoor::RowOf(""));
  // Colour 3 is cyan, the 36 in the sequence above.
  EXPECT_EQ(door.state.output.CurrentAttr, 3);
}

TEST_F(ControlCodesTest, CtrlXIsTextWithoutTheBbssPermission) {
  door.state.files.ConfigRa.SetCommandBufferFlag(0);
  // Only the Ctrl-X byte is dropped; the command's letters and its bar go out as text.
  door.Feed("a\030dir|b");
  EXPECT_EQ(door.TakeSent(), "adir|b");
}

TEST_F(ControlCodesTest, CtrlXRunsItsCommandOnTheLocalScreenAlone) {
  door.state.files.ConfigRa.SetCommandBufferFlag(1);
  // The program runs from StartDir with the drop file handed over and taken back, so both are set
  // up in the scratch directory, the file at its full size.
  door.state.files.StartDir = door.dir.path();
  door.state.files.ExitInfoPath = door.dir.Path("EXITINFO.BBS");
  door.state.files.ExitInfoRead = true;
  door.dir.Write("EXITINFO.BBS", std::string(kExitInfoSize, '\0'));
  bool screen_was_clear = false;
  // The look at the screen has to happen during the run: afterwards the row holds its text again,
  // as the last check shows.
  door.t.exec.while_running = [&](const ExecRequest&) { screen_was_clear = door.Row(1) == DeviceDoor::RowOf(""); };

  door.Feed("a\030/bin/di");  // one command across two writes
  // *N becomes the node number, 3 on this door, and the bar ends the command, so b is text again.
  door.Feed("r /w *N|b");

  ASSERT_EQ(door.t.exec.runs.size(), 1U);
  EXPECT_EQ(door.t.exec.runs[0].program, "/bin/dir");
  EXPECT_EQ(door.t.exec.runs[0].arguments, (std::vector<std::string>{"/w", "3"}));
  EXPECT_TRUE(screen_was_clear);
  EXPECT_EQ(door.TakeSent(), "ab") << "the caller's screen is not touched";
  EXPECT_TRUE(door.state.text.Codes.CommandBuffer.empty());
  EXPECT_EQ(door.Row(1), DeviceDoor::RowOf("ab"));
}

TEST_F(ControlCodesTest, CtrlZIsSwallowedAndOtherControlCharactersPass) {
  door.Feed("a\032b\x02\x03");
  EXPECT_EQ(door.TakeSent(), "ab\x02\x03");
}

TEST_F(ControlCodesTest, WithControlCodesOffEveryControlCharacterPasses) {
  door.state.text.Codes.ControlCodes = false;
  // The BBS's permission is given, so Ctrl-X can only pass because control codes are off.
  door.state.files.ConfigRa.SetCommandBufferFlag(1);
  // With an Enter ready, a Ctrl-A carried out by mistake would find its key, and the test would
  // fail on the bytes below.
  door.t.serial.incoming = "\r";
  door.Feed("\x01\x07\x17\x18\x1a|");
  EXPECT_EQ(door.TakeSent(), "\x01\x07\x17\x18\x1a|");
  EXPECT_TRUE(door.state.text.Codes.CommandBuffer.empty());
}

TEST_F(ControlCodesTest, MeasuringInsertsTheDataButCarriesOutNothing) {
  // A half-written backtick code, which measuring has to leave exactly as it is.
  door.state.text.Codes.CodeBuffer = "`A1";
  EXPECT_EQ(MeasureCodeChar(door.state, 0x06, 'A').view(), "Joe Caller");
  EXPECT_EQ(MeasureCodeChar(door.state, 0x0B, 'W').view(), "03");
  // Carried out, this code drops DTR; measured, it gives no text and leaves the line alone.
  EXPECT_EQ(MeasureCodeChar(door.state, 0x0B, 'X').view(), "");
  EXPECT_EQ(MeasureCodeChar(door.state, 0x0B, '[').view(), "");
  EXPECT_EQ(MeasureCodeChar(door.state, 0x0B, '\\').view(), "");
  EXPECT_EQ(DtrDrops(door.t.serial), 0);
  EXPECT_EQ(door.TakeSent(), "");
  EXPECT_EQ(door.state.text.Codes.CodeBuffer.view(), "`A1");
  EXPECT_TRUE(door.state.text.Codes.HexColourBuffer.empty());
  EXPECT_FALSE(door.state.text.Codes.CtrlKPending);
}

TEST_F(ControlCodesTest, MeasuringWithControlCodesOffGivesBothCharacters) {
  door.state.text.Codes.ControlCodes = false;
  // The two characters will be written as they stand, so both count towards the width.
  EXPECT_EQ(MeasureCodeChar(door.state, 0x06, 'A').view(), "\006A");
}

TEST_F(ControlCodesTest, ACentredLineCountsWhatItsCodesInsert) {
  door.Feed("`C:\006A\r\n");
  // "Joe Caller" is ten wide: column 41 - 5.
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("\x1b[35CJoe Caller\r\n"));
  // Column 36 is 35 steps from column 1, hence 35 blanks before the name.
  EXPECT_EQ(door.Row(1), DeviceDoor::RowOf(std::string(35, ' ') + "Joe Caller"));
}

TEST_F(ControlCodesTest, ACentredLineCarriesOutItsCodesOnce) {
  door.Feed("`C:\x0b[1fHi\x0bX\r\n");
  // Measuring gives nothing for the Ctrl-K codes themselves, but the digits 1f count as text:
  // "1fHi" is four wide, so the line starts at column 41 - 2 = 39, which is 38 steps.
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("\x1b[38C\x1b[1;44mHi\r\n"));
  // The line is gone through twice, once to measure and once to write, yet the hang-up happens
  // once.
  EXPECT_EQ(DtrDrops(door.t.serial), 1);
}

TEST_F(ControlCodesTest, RestrictedTextMaySetColoursAndInsertData) {
  {
    const RestrictedCodes restricted(door.state);
    EXPECT_TRUE(door.state.text.Codes.restricted);
    door.Feed("`A14:\006A \013W");
  }
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("\x1b[1;33mJoe Caller 03"));
  // The guard's end puts back the expander, not the colour: 14, bright yellow, stays in force.
  EXPECT_EQ(door.state.output.CurrentAttr, 14);
}

TEST_F(ControlCodesTest, RestrictedTextStartsCleanAndPutsTheExpanderBack) {
  door.state.files.ConfigRa.SetCommandBufferFlag(1);
  // Left unfinished on purpose; the guard has to set it aside and bring it back.
  door.Feed("`A1");
  {
    const RestrictedCodes restricted(door.state);
    EXPECT_TRUE(door.state.text.Codes.CodeBuffer.empty());
    // The command is swallowed up to its bar and not run, though the permission is on. The Ctrl-F
    // at the end is left waiting, to show that it ends with the guard.
    door.Feed("x\030format c:|y\x06");
  }
  EXPECT_FALSE(door.state.text.Codes.restricted);
  EXPECT_TRUE(door.t.exec.runs.empty());
  // Completes the colour code begun before the guard, giving 14. Had the inner Ctrl-F survived,
  // the 4 would have been taken as its code.
  door.Feed("4:z");
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("xy\x1b[1;33mz"));
}

TEST_F(ControlCodesTest, CountFilesAreOpenedWithoutLettingOthersWrite) {
  // Three 16-bit counts, low byte first; the code used below shows the first, 5.
  door.dir.Write("MsgInfo.Bbs", std::string("\x05\x00\x06\x00\x07\x00", 6));
  Files& files = door.t.files;
  const IoValue<FileHandle> reader = files.Open(door.dir.Path("MsgInfo.Bbs"), open_mode::kRead | open_mode::kDenyNone);
  ASSERT_TRUE(reader.ok());
  door.Feed("\013D");
  EXPECT_EQ(door.TakeSent(), "5") << "another reader does not stand in the way";
  ASSERT_TRUE(files.Close(reader.value).ok());

  // This handle denies others nothing, so the refusal comes from the door's own open, which does
  // not accept a writer. The count then falls back to 0.
  const IoValue<FileHandle> writer =
      files.Open(door.dir.Path("MsgInfo.Bbs"), open_mode::kReadWrite | open_mode::kDenyNone);
  ASSERT_TRUE(writer.ok());
  door.Feed("\013D");
  EXPECT_EQ(door.TakeSent(), "0") << "a file open for writing elsewhere is not read";
  ASSERT_TRUE(files.Close(writer.value).ok());
}

// The expander as StartDoor installs it, on the sample system.
TEST(ControlCodesStartTest, StartDoorInstallsTheExpander) {
  SampleSystemOptions options;
  TempDir dir;
  ASSERT_EQ(WriteSampleSystem(dir.path(), options), "");
  TestPlatform t;
  t.environment.Set("TIVA_DRIVE_C", dir.path());
  t.environment.Set("RA", "C:\\RA");
  const std::string original_dir = t.files.CurrentDirectory().value;
  ASSERT_TRUE(t.files.ChangeDirectory(dir.path() + "/RA/NODE1").ok());
  HookedDoorState state(t.platform);
  LocalConsole screen(state);
  state.output.StdOut = &screen;
  DetectEnvironment(state);
  KitInit(state);
  StartDoor(state);
  ASSERT_TRUE(state.hooks.term.ExpandCodeChar);
  ASSERT_TRUE(state.hooks.term.MeasureCodeChar);
  Write(state, "\006A`X20:!");
  std::string row;
  for (int c = 0; c < 20; ++c) row += static_cast<char>(t.screen.CharAt(c, 0));
  EXPECT_EQ(row, "Joe Caller         !");
  (void)t.files.ChangeDirectory(original_dir);
}

// What a code leaves behind in the expander, for comparing states.
std::string CodesLeft(const ControlCodeState& codes) {
  // Joins the buffers and pending flags into one string for a single comparison. A buffer missing
  // from the list would make a byte that only fills it look as if it did nothing, so a new one has
  // to be added here.
  std::string left(codes.CodeBuffer.view());
  for (const std::string_view buffer : {codes.HexColourBuffer.view(), codes.PromptNumberBuffer.view(),
                                        codes.CommandBuffer.view(), codes.FileNameBuffer.view()}) {
    left += "|" + std::string(buffer);
  }
  return left + (codes.CtrlFPending ? "F" : "") + (codes.CtrlKPending ? "K" : "");
}

TEST_F(ControlCodesTest, APlainCharacterIsOneTheExpanderHandsOnAsItIsDoingNothing) {
  for (const bool backticks : {true, false}) {
    for (const bool control : {true, false}) {
      door.state.text.Codes.BacktickCodes = backticks;
      door.state.text.Codes.ControlCodes = control;
      for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        const std::string before = CodesLeft(door.state.text.Codes);
        // Asked before the expansion, which may change the state the answer depends on.
        const bool plain = PlainCodeRun(door.state, std::string_view(&ch, 1)) == 1;
        door.t.serial.incoming = "\r";  // for the wait of Ctrl-A
        const Text<> out = ExpandCodeChar(door.state, static_cast<std::uint8_t>(b));
        // Giving the byte back is not enough: it must also leave no code begun.
        const bool as_it_is = out.view() == std::string_view(&ch, 1) && CodesLeft(door.state.text.Codes) == before;
        EXPECT_EQ(plain, as_it_is) << "byte " << b << ", backtick codes " << backticks << ", control codes " << control;
        // Whatever the byte began is finished, for the next one.
        door.state.text.Codes = ControlCodeState{};
        // The fresh state also resets both switches, so the pair under test is set again.
        door.state.text.Codes.BacktickCodes = backticks;
        door.state.text.Codes.ControlCodes = control;
        (void)door.TakeSent();
      }
    }
  }
}

TEST_F(ControlCodesTest, NothingIsPlainWhileACodeIsUnderWay) {
  struct Case {
    const char* name;
    std::string_view started;
  };
  const Case cases[] = {
      {"a backtick code", "`A1"},    {"Ctrl-F", "\x06"},           {"Ctrl-K", "\x0b"}, {"a hex colour", "\x0b["},
      {"a prompt number", "\x0b]0"}, {"a file name", "\x0b!NAME"},
  };
  for (const Case& c : cases) {
    door.state.text.Codes = ControlCodeState{};
    for (const char ch : c.started) (void)ExpandCodeChar(door.state, static_cast<std::uint8_t>(ch));
    // These are ordinary letters, but the code under way may still claim them, so none may be
    // counted as plain.
    EXPECT_EQ(0u, PlainCodeRun(door.state, "plain text")) << c.name;
  }
  door.state.text.Codes = ControlCodeState{};
  EXPECT_EQ(6u, PlainCodeRun(door.state, "plain `A7: text")) << "up to the code";
  EXPECT_EQ(10u, PlainCodeRun(door.state, "plain text"));
}

}  // namespace
}  // namespace tiva
