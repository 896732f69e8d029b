/*
 * Checks what a caller receives, byte for byte, when a clear screen finds a message file for the
 * node, and what is left on disk and in the door's state afterwards. The tests put a file in the
 * scratch directory and call ClearScreen, never ShowNodeMessages itself, so the way from one to
 * the other is covered too. A shown message normally appears between two clears: the one asked
 * for, and the one ShowNodeMessages makes before it looks again. Hooks on the key poll and on the
 * waiter act in the middle of a message, as a key press, a lost carrier or another node's write.
 * FaultyFiles stands in for the file layer where a test needs an error or a record of openings.
 */
#include "kit/text/node_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end_testing.h"
#include "kit/term/remote_codes.h"
#include "kit/text/control_codes_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

// What an ANSI caller receives for one clear screen.
constexpr std::string_view kClear = ":\b \b\x1b[0;36m\x1b[2J\x1b[H";

// A std::string rather than the view, so that the expected streams can be joined with +.
std::string Clear() { return std::string(kClear); }

SampleSystemOptions RemoteCaller() {
  SampleSystemOptions options;
  options.remote = true;
  return options;
}

// Searches the whole call history, so once DTR has been lowered this stays true for the rest of
// the test; a check that expects false has to come first.
bool DtrLowered(const FakeSerialPort& serial) {
  return std::find(serial.calls.begin(), serial.calls.end(), "SetDtr(0)") != serial.calls.end();
}

// A remote ANSI caller on node 3 of a multi-node system whose node files
// are in the system directory (the scratch directory): messages arrive
// in NODE3.RA there.
class NodeMessagesTest : public ::testing::Test {
 protected:
  NodeMessagesTest() {
    // Keeps the log in the scratch directory, where the test of the undeletable file reads it
    // back.
    door.state.files.ConfigRa.SetLogFile(door.dir.Path("RA.LOG"));
    door.state.files.ExitInfo.SetStatusPage(10);
  }

  void Leave(std::string_view message) const { door.dir.Write("NODE3.RA", message); }
  bool Waiting() const { return door.dir.Exists("NODE3.RA"); }
  // Clears the screen and returns what the caller got.
  std::string ClearAndTake() {
    ClearScreen(door.state);
    // Taking the bytes also empties the record, so each call returns the output of its own clear
    // screen only.
    return door.TakeSent();
  }

  CodesDoor door{RemoteCaller()};
};

TEST_F(NodeMessagesTest, AMessageIsShownOnTheClearedScreenDeletedAndClearedAway) {
  Leave("Hello from node 1\r\n");
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "Hello from node 1\r\n" + Clear()));
  EXPECT_FALSE(Waiting());
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear())) << "shown once";
}

TEST_F(NodeMessagesTest, LinesAreShownAsTheFileHoldsThem) {
  struct Case {
    std::string file, shown;
  };
  // Every line goes out with \r\n, whatever ended it in the file and even if nothing did. An empty
  // file has no lines but is still taken and deleted, hence two clears with nothing between them.
  // Of the 300 letters the first 255 are shown and the other 45 dropped, without spilling into the
  // line that follows.
  const Case cases[] = {
      {"", ""},
      {"\r\n", "\r\n"},
      {"one\r\n\r\nthree\r\n", "one\r\n\r\nthree\r\n"},
      {"no line end", "no line end\r\n"},
      {"cr alone\rends a line", "cr alone\r\nends a line\r\n"},
      {"a lone\nline feed ends a line", "a lone\r\nline feed ends a line\r\n"},
      {"the end\x1a of the file", "the end\r\n"},
      {std::string(300, 'w') + "\r\nnext", std::string(255, 'w') + "\r\nnext\r\n"},
  };
  for (const Case& c : cases) {
    Leave(c.file);
    EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + c.shown + Clear())) << VisibleBytes(c.file);
    EXPECT_FALSE(Waiting()) << VisibleBytes(c.file);
  }
}

TEST_F(NodeMessagesTest, CtrlAWaitsForEnterWhileTheKeysArePolled) {
  Leave("Hello\x01World\r\n");
  int waits = 0;
  door.t.waiter.on_wait = [&] {
    // The first four waits pass without a key, which shows that the message really stands still.
    // The fifth supplies keys of which only the final \r is Enter; x, Y and the space are read and
    // ignored.
    if (++waits == 5) {
      EXPECT_EQ(door.t.serial.sent, Clear() + "Hello") << "nothing after Ctrl-A before Enter";
      door.t.serial.incoming = "xY \r";
    }
  };
  const int polls_before = door.polls;
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "HelloWorld\r\n" + Clear()));
  EXPECT_GT(door.polls - polls_before, 5);
  EXPECT_TRUE(door.state.keys.RemoteKeys.empty()) << "the keys before Enter are taken too";
}

TEST_F(NodeMessagesTest, CarrierLostAtACtrlAWaitEndsTheCall) {
  Leave("Wait\x01here\r\n");
  // The carrier drops at the first wait, so the ending unwinds through ShowMessage and
  // ShowNodeMessages. The two flags checked below are reset only because guard objects hold them;
  // a plain assignment after the call would be skipped.
  door.t.waiter.on_wait = [&] { door.t.serial.carrier = false; };
  EXPECT_EQ(Ends([&] { ClearScreen(door.state); }).code, 0);
  EXPECT_FALSE(door.state.text.NodeMessages.showing);
  EXPECT_FALSE(door.state.text.Codes.restricted) << "the expander is itself again";
}

TEST_F(NodeMessagesTest, NoMessageIsLookedForOnASingleNodeSystemOrForANodeNotKnownForSure) {
  struct Case {
    std::uint8_t multi_node;
    bool node_unknown;
  };
  constexpr Case kCases[] = {{0, false}, {1, true}, {0, true}};
  for (const Case& c : kCases) {
    // No error is set here: the wrapper serves to record openings, proving that the file is not
    // even tried. It lives for one round of the loop, so the platform must get the real files back
    // before the round ends.
    FaultyFiles files(door.t.files);
    door.t.platform.files = &files;
    door.state.files.ConfigRa.SetMultiNode(c.multi_node);
    door.state.files.NodeUnknown = c.node_unknown;
    Leave("Hello\r\n");
    EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear()));
    door.t.platform.files = &door.t.files;
    EXPECT_TRUE(Waiting());
    EXPECT_TRUE(files.openings.empty()) << "MultiNode " << int{c.multi_node} << ", unknown " << c.node_unknown;
  }
}

TEST_F(NodeMessagesTest, TheFileIsNamedAfterTheNodeInTheNodeFilesDirectory) {
  door.dir.MakeDir("NODES");
  // A two-digit node number goes into the name as it is: NODE10.RA.
  door.state.NodeNumber = 10;
  door.dir.Write("NODE10.RA", "in the system directory\r\n");
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "in the system directory\r\n" + Clear()));

  door.state.files.ConfigRa.SetNodeFilesDir(door.dir.Path("NODES"));
  door.dir.Write("NODE10.RA", "not here\r\n");
  // Written in lower case on purpose: the file has to be found whatever the case of its name. The
  // one in the system directory must then be left alone, as a configured node files directory
  // replaces that place rather than adding to it.
  door.dir.Write("NODES/node10.ra", "in the node files directory\r\n");
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "in the node files directory\r\n" + Clear()));
  EXPECT_TRUE(door.dir.Exists("NODE10.RA"));
}

// ShowNodeMessages does not test DoorStarted itself, so this condition has to be kept on the way
// to it.
TEST_F(NodeMessagesTest, BeforeTheDoorRunsAClearScreenShowsNoMessage) {
  door.state.DoorStarted = false;
  Leave("Hello\r\n");
  ClearScreen(door.state);
  EXPECT_TRUE(Waiting());
}

TEST_F(NodeMessagesTest, AMessageMaySetColoursAndInsertData) {
  struct Case {
    std::string message, shown;
  };
  // The literal is split after \x06 because the A that follows is a hex digit and would be read as
  // part of the escape. In the colour codes, 14 is 8 + 6, bright and yellow, giving 1;33; hex 1f
  // is background 1 and foreground 15, giving 37 with bold on 44.
  const Case cases[] = {
      {"\x1b[1;31mred\x1b[0m", "\x1b[1;31mred\x1b[0m\r\n"},
      {"Hi \x06"
       "A on \x0bW",
       "Hi Joe Caller on 03\r\n"},
      {"`F14:yellow", "\x1b[1;33myellow\r\n"},
      {"\x0b[1fwhite on blue", "\x1b[1;37;44mwhite on blue\r\n"},
      {"``", "`\r\n"},
  };
  for (const Case& c : cases) {
    Leave(c.message);
    EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + c.shown + Clear())) << VisibleBytes(c.message);
  }
}

TEST_F(NodeMessagesTest, AMessageCannotRunCommandsShowFilesOrHangUp) {
  // The display file exists, so an empty result shows that the code was refused and not that the
  // file was missing.
  door.dir.Write("HELLO.ASC", "the display file");
  door.state.files.ConfigRa.SetCommandBufferFlag(1);
  const ExitInfoRecord before = door.state.files.ExitInfo;
  struct Case {
    std::string message, shown;
  };
  // The angle brackets frame each code: <> means that the code and its argument, up to the | where
  // there is one, were swallowed without showing anything.
  const Case cases[] = {
      {"<\x0bX>", "<>\r\n"},
      {"<\x0bx>", "<>\r\n"},
      {"<\x0b!HELLO|>", "<>\r\n"},
      {"<\x18"
       "format c:|>",
       "<>\r\n"},
  };
  for (const Case& c : cases) {
    Leave(c.message);
    EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + c.shown + Clear())) << VisibleBytes(c.message);
    EXPECT_FALSE(DtrLowered(door.t.serial)) << VisibleBytes(c.message);
    EXPECT_TRUE(std::equal(before.Bytes().begin(), before.Bytes().end(), door.state.files.ExitInfo.Bytes().begin()))
        << "the caller's record is as it was after " << VisibleBytes(c.message);
  }
  EXPECT_TRUE(door.t.exec.runs.empty());
  // Once the message is gone the expander does all it may again.
  door.Feed("\x0bX");
  // The same code that did nothing inside a message now hangs up, so the checks above did not pass
  // merely because the code never works here.
  EXPECT_TRUE(DtrLowered(door.t.serial));
}

TEST_F(NodeMessagesTest, NothingAMessageLeavesHalfReadReachesLaterOutput) {
  // The command uses an octal escape because \x18 followed by d would run on. The repeat pattern
  // announces 9 characters: its seven letters and the \r\n that ShowMessage adds fill it, so only
  // the count is missing, and a NUL from EndOpenAvatarCode supplies it as 0.
  const std::string cases[] = {
      "\x0b!never ended",     // a file name still being collected
      "\030dir",              // a command still being collected
      "`G1",                  // a backtick code (the line end ends it)
      "\x0b]0",               // a prompt number
      "\x16\x19\x09pattern",  // an AVATAR repeat pattern still being read
      "\x16\x08",             // an AVATAR cursor move without its position
      "\x19",                 // an AVATAR repeat without its count
  };
  door.state.files.ConfigRa.SetCommandBufferFlag(1);
  for (const std::string& message : cases) {
    Leave(message);
    ClearScreen(door.state);
    const std::string sent = door.TakeSent();
    EXPECT_TRUE(sent.ends_with(kClear)) << VisibleBytes(message) << ": " << VisibleBytes(sent);
    EXPECT_TRUE(door.state.output.LocalEmulation.AvatarSeq.empty()) << VisibleBytes(message);
    // The | would end a name or command still being collected, and the word before it would
    // vanish. Both the bytes sent and the local screen row are checked, since each side could be
    // left waiting for the rest of a code.
    door.Feed("after|");
    EXPECT_EQ(door.TakeSent(), "after|") << VisibleBytes(message);
    EXPECT_EQ(door.Row(1), DeviceDoor::RowOf("after|")) << VisibleBytes(message);
  }
}

// The message runs with codes state of its own, so no byte of it may turn up in the file name the
// door had begun to collect.
TEST_F(NodeMessagesTest, TheDoorsOwnCodeUnderWayCarriesOnAfterTheMessage) {
  door.Feed("\x0b!");
  Leave("between\r\n");
  ClearScreen(door.state);
  door.TakeSent();
  // The colons of both clears went in as well.
  EXPECT_EQ(door.state.text.Codes.FileNameBuffer.view(), "x:\b \b:\b \b") << "the door's code goes on collecting";
}

TEST_F(NodeMessagesTest, AClearScreenInsideAMessageDoesNotLookForMessages) {
  // Another node leaves a second message just as the first is half shown:
  // it comes after the first, not in the middle of it.
  Leave("one`S:two\x0c"
        "three\r\n");
  bool left = false;
  // Fires once, after the first file has been deleted, so the second is a new file. The clears
  // inside the message do call for messages again, but the showing flag turns them away.
  door.on_poll = [&](int) {
    if (!left && door.t.serial.sent.ends_with("one")) {
      left = true;
      Leave("second\r\n");
    }
  };
  const std::string sent = ClearAndTake();
  const std::size_t two = sent.find("two");
  const std::size_t second = sent.find("second");
  // These must stop the test: npos is the largest value, so a missing second message would
  // otherwise pass the order check below.
  ASSERT_NE(two, std::string::npos) << VisibleBytes(sent);
  ASSERT_NE(second, std::string::npos) << VisibleBytes(sent);
  EXPECT_LT(sent.find("three"), second) << VisibleBytes(sent);
  EXPECT_TRUE(sent.ends_with("second\r\n" + Clear())) << VisibleBytes(sent);
  EXPECT_FALSE(Waiting());
}

TEST_F(NodeMessagesTest, AMessageLeftWhileOneIsShownIsShownNext) {
  Leave("first\x01\r\n");
  door.t.waiter.on_wait = [&] {
    // Enter is sent only once the file is gone, so if deleting came after showing, the wait would
    // get no Enter. The check for empty input keeps the hook from writing again before that Enter
    // is read.
    if (door.t.serial.incoming.empty() && !Waiting()) {
      Leave("second\r\n");  // the first one is already gone: a new file
      door.t.serial.incoming = "\r";
    }
  };
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "first\r\n" + Clear() + "second\r\n" + Clear()));
  EXPECT_FALSE(Waiting());
}

TEST_F(NodeMessagesTest, AMessageStillBeingWrittenWaitsForTheNextClearScreen) {
  Leave("half a mess");
  const IoValue<FileHandle> writer =
      door.t.files.Open(door.dir.Path("NODE3.RA"), open_mode::kWrite | open_mode::kDenyNone);
  ASSERT_TRUE(writer.ok());
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear()));
  EXPECT_TRUE(Waiting());
  ASSERT_TRUE(door.t.files.SeekEnd(writer.value).ok());
  const std::string rest = "age\r\n";
  ASSERT_TRUE(door.t.files
                  .Write(writer.value,
                         std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()))
                  .ok());
  ASSERT_TRUE(door.t.files.Close(writer.value).ok());
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "half a message\r\n" + Clear()));
}

TEST_F(NodeMessagesTest, AFileThatCannotBeDeletedIsShownOnceLoggedOnceAndLeftAlone) {
  FaultyFiles files(door.t.files);
  files.delete_error = dos_error::kAccessDenied;
  door.t.platform.files = &files;
  Leave("stuck\r\n");
  // ShowNodeMessages returns right after showing such a file, so its text stays on the screen.
  // From then on the path equals undeletable_file and the loop is not entered.
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear() + "stuck\r\n")) << "no clear after it";
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear()));
  EXPECT_EQ(VisibleBytes(ClearAndTake()), VisibleBytes(Clear()));
  door.t.platform.files = &door.t.files;
  EXPECT_TRUE(Waiting());
  const std::string log = door.dir.Read("RA.LOG");
  const std::size_t first = log.find("Cannot delete node message file ");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("NODE3.RA (error 5)", first), std::string::npos) << log;
  EXPECT_EQ(log.find("Cannot delete", first + 1), std::string::npos) << "logged once: " << log;
}

TEST_F(NodeMessagesTest, AReadErrorIsARunTimeErrorAndKeepsTheMessage) {
  FaultyFiles files(door.t.files);
  files.read_error = dos_error::kAccessDenied;
  door.t.platform.files = &files;
  Leave("unread\r\n");
  // The error ends the program before TakeMessage reaches its Delete, which is why the file
  // survives.
  EXPECT_EQ(Ends([&] { ClearScreen(door.state); }).code, dos_error::kAccessDenied);
  door.t.platform.files = &door.t.files;
  EXPECT_TRUE(Waiting());
  EXPECT_FALSE(door.state.text.NodeMessages.showing);
}

TEST_F(NodeMessagesTest, StopKeysNeitherStopNorSwallowAMessage) {
  // The screen's own codes, without the colon and its rubbing out.
  const std::string codes = "\x1b[0;36m\x1b[2J\x1b[H";
  struct Case {
    std::string stop_keys;
    std::string sent;
  };
  // In the first case the set is whole again when the closing clear writes its colon; the waiting
  // space then stops the output, so the rubbing out is lost while the screen codes still go out.
  // In the second the leading NUL marks output as stopped already, so neither clear sends a colon.
  // The length 2 is needed because the string would otherwise end at that NUL.
  const Case cases[] = {
      // The space pressed during the message stops the door's output
      // after it: the clear that follows gets as far as its colon.
      {" ", Clear() + "not stopped\r\n:" + codes},
      // Output already stopped stays stopped for the door.
      {std::string("\0 ", 2), codes + "not stopped\r\n" + codes},
  };
  for (const Case& c : cases) {
    door.state.text.StopKeys = std::string_view(c.stop_keys);
    bool pressed = false;
    door.on_poll = [&](int) {
      if (!pressed && door.t.serial.sent.ends_with("not")) {
        pressed = true;
        door.t.serial.incoming = " x";
      }
    };
    Leave("not stopped\r\n");
    ClearScreen(door.state);
    EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(c.sent)) << VisibleBytes(c.stop_keys);
    // Both cases end with one byte in front of the space: the first gained it when the output was
    // stopped, the second had it from the start.
    EXPECT_EQ(door.state.text.StopKeys.view().substr(1), " ") << "the set is the door's again";
    EXPECT_EQ(door.state.keys.RemoteKeys.view(), " x") << "no key was taken while the message was shown";
    // Keys left over would add to those of the next case and spoil its comparison.
    door.state.keys.RemoteKeys.clear();
  }
}

}  // namespace
}  // namespace tiva
