#include "kit/term/door_device.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/door_device_testing.h"
#include "platform/control_chars.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

// What the caller receives for a move along the row from column 1.
std::string MoveRightFromColumnOne(int column) {
  if (column == 1) return "";
  return "\x1b[" + std::to_string(column - 1) + "C";
}

TEST(DoorDeviceTest, InstallingKeepsTheLocalScreenAsSavedOutput) {
  TestPlatform t;
  HookedDoorState state(t.platform);
  LocalConsole console(state);
  state.output.StdOut = &console;
  InstallDoorDevice(state);
  EXPECT_TRUE(state.output.StreamsSaved);
  EXPECT_EQ(&console, state.output.SavedOutput);
  ASSERT_NE(nullptr, state.output.OutputDevice);
  EXPECT_EQ(state.output.OutputDevice.get(), state.output.StdOut);

  InstallDoorDevice(state);
  EXPECT_EQ(&console, state.output.SavedOutput) << "a second install must not save the device as the local screen";
  EXPECT_EQ(state.output.OutputDevice.get(), state.output.StdOut);
}

struct CentreCase {
  std::string_view text;
  int column;  // where the cursor goes on both screens; 1 = stays
};

// The measuring hook: a name, a number, and a name that holds codes.
Text<> MeasureForTest(std::uint8_t code, std::uint8_t ch) {
  if (code == kCtrlF && ch == 'A') return "Ann";
  if (code == kCtrlK && ch == 'O') return "12";
  if (code == kCtrlF && ch == 'L') return "\x06L\x06L";
  return "";
}

TEST(DoorDeviceTest, CentredLinesStartWhereTheirShownTextIsCentred) {
  const std::string wide80 = "`C:" + std::string(80, 'x');
  const std::string wide79 = "`C:" + std::string(79, 'x');
  const std::string wide100 = "`C:" + std::string(100, 'x');
  const CentreCase cases[] = {
      {"`C:Hello\r\n", 39},
      {"`c:Hello\r\n", 39},
      {"`C:\r\n", 41},
      {"`C:", 41},
      {wide100, 1},
      {wide80, 1},
      {wide79, 2},
      {"`C:`A7:Hi`f14:!\r\n", 40},
      {"`C:Hel\nlo\r\n", 40},
      {"`C:\006A!\r\n", 39},   // "Ann!"
      {"`C:Hi\x0bO\r\n", 39},  // "Hi12"
      {"`C:Hi\x06", 40},       // a code cut off by the end counts nothing
      {"`C:\x06L\r\n", 39},    // its four characters, not searched again
      {"`C:\x06Z\r\n", 41},    // a code that inserts nothing
      {"X", 1},
      {"`", 1},
      {"`C", 1},
      {"Hello `C:\r\n", 1},
  };
  for (const CentreCase& c : cases) {
    DeviceDoor door;
    int expanded = 0;
    // Nothing is shown, so the cursor stays where centring put it.
    door.state.hooks.term.ExpandCodeChar = [&expanded](std::uint8_t) {
      ++expanded;
      return Text<>();
    };
    door.state.hooks.term.MeasureCodeChar = MeasureForTest;
    door.t.screen.GotoXY(1, 3);
    Write(door.state, c.text);
    EXPECT_EQ(c.column, door.t.screen.WhereX()) << VisibleBytes(c.text);
    EXPECT_EQ(3, door.t.screen.WhereY()) << VisibleBytes(c.text);
    EXPECT_EQ(MoveRightFromColumnOne(c.column), door.TakeSent()) << VisibleBytes(c.text);
    EXPECT_EQ(static_cast<int>(c.text.size()), expanded)
        << "measuring must not run the expander: " << VisibleBytes(c.text);
  }
}

TEST(DoorDeviceTest, WithoutAMeasuringHookACodeCountsAsItsTwoCharacters) {
  DeviceDoor door;
  door.state.hooks.term.ExpandCodeChar = [](std::uint8_t) { return Text<>(); };
  Write(door.state, "`C:Hi\006A\r\n");
  EXPECT_EQ(39, door.t.screen.WhereX()) << "four characters wide";
}

TEST(DoorDeviceTest, ACentredLineIsShownFromItsColumnOnBothScreens) {
  DeviceDoor door;  // without an expander the code itself is shown too
  WriteLine(door.state, "`C:Hello");
  EXPECT_EQ("\x1b[38C`C:Hello\r\n", door.TakeSent());
  EXPECT_EQ(std::string(38, ' ') + "`C:Hello" + std::string(34, ' '), door.Row(1));
}

enum class Side { kLocal, kRemote };

struct StopCase {
  std::string_view name;
  Side side;
  std::string_view key;  // pressed while the C is being sent; "\0H" is Up
  std::string_view shown;
  bool stopped;
};

TEST(DoorDeviceTest, AStopKeyStopsOutputAtTheCharacterOfTheNextLook) {
  // The keys are looked at with the first character of each statement:
  // a key pressed while the first one is shown is found at the K, which
  // is still shown.
  const StopCase cases[] = {
      {"caller's stop key", Side::kRemote, "S", "ABCDEFGHIJK", true},
      {"sysop's stop key", Side::kLocal, "S", "ABCDEFGHIJK", true},
      {"caller's other key", Side::kRemote, "x", "ABCDEFGHIJKLM", false},
      {"sysop's other key", Side::kLocal, "x", "ABCDEFGHIJKLM", false},
      {"caller's extended key", Side::kRemote, std::string_view("\0H", 2), "ABCDEFGHIJKLM", false},
      {"sysop's extended key", Side::kLocal, std::string_view("\0H", 2), "ABCDEFGHIJKLM", false},
  };
  for (const StopCase& c : cases) {
    DeviceDoor door;
    door.state.text.StopKeys = "S";
    door.state.link.SendHook = [&](std::uint8_t ch) {
      if (ch != 'C') return;
      if (c.side == Side::kRemote) {
        door.state.keys.RemoteKeys += c.key;
      } else if (c.key.size() == 2) {
        door.t.keyboard.PressExtended(static_cast<std::uint8_t>(c.key[1]));
      } else {
        door.t.keyboard.Type(c.key);
      }
    };
    Write(door.state, "ABCDEFGHIJ");
    Write(door.state, "KLM");
    const std::string all_shown(c.shown);
    EXPECT_EQ(all_shown, door.TakeSent()) << c.name;
    EXPECT_EQ(DeviceDoor::RowOf(all_shown), door.Row(1)) << c.name;
    EXPECT_EQ("", door.t.serial.unpushed) << c.name << ": what the local screen shows has gone to the caller";
    if (!c.stopped) {
      EXPECT_EQ("S", door.state.text.StopKeys) << c.name;
      EXPECT_FALSE(PollKeys(door.state)) << c.name << ": the key must be lost";
      continue;
    }
    EXPECT_EQ(std::string_view("\0S", 2), door.state.text.StopKeys) << c.name;
    const Text<>& put_back = c.side == Side::kLocal ? door.state.keys.LocalKeys : door.state.keys.RemoteKeys;
    EXPECT_EQ("S", put_back) << c.name << ": the key goes back where it came from";
    EXPECT_EQ('S', WaitKey(door.state)) << c.name;
  }
}

TEST(DoorDeviceTest, LongOutputIsLookedAtForStopKeysEveryFewHundredBytes) {
  DeviceDoor door;
  door.state.text.StopKeys = "S";
  // Each w stands for a hundred: one short statement, 2000 bytes out.
  door.state.hooks.term.ExpandCodeChar = [](std::uint8_t ch) {
    return ch == 'w' ? Text<>(std::string(100, 'w')) : Text<>(std::string(1, static_cast<char>(ch)));
  };
  std::size_t sent = 0;
  door.state.link.SendHook = [&](std::uint8_t) {
    if (++sent == 300) door.state.keys.RemoteKeys += "S";
  };
  const int polls_before = door.polls;
  Write(door.state, std::string(20, 'w'));
  const std::size_t got = door.TakeSent().size();
  EXPECT_GT(got, 300u);
  // The next look comes within 256 bytes, and the w it is made at is
  // still shown whole.
  EXPECT_LE(got, 300u + 256u + 100u);
  EXPECT_EQ(std::string_view("\0S", 2), door.state.text.StopKeys);
  EXPECT_LE(door.polls - polls_before, 1 + 2000 / 256 + 1) << "a look per 256 bytes and the transfer's poll";
}

struct ChunkCase {
  std::size_t length;
  int polls;  // one per full buffer and one at the end of the statement
};

TEST(DoorDeviceTest, AStatementIsLookedAtForStopKeysOnceNotPerCharacter) {
  // A look and the transfer's poll; a full buffer is a transfer of its
  // own, and the statement's end one more (with nothing to look at).
  const ChunkCase cases[] = {{1, 2}, {100, 2}, {128, 3}};
  for (const ChunkCase& c : cases) {
    DeviceDoor door;
    door.state.text.StopKeys = "S";
    Write(door.state, std::string(c.length, 'x'));
    EXPECT_EQ(c.polls, door.polls) << c.length;
    EXPECT_EQ(std::string(c.length, 'x'), door.TakeSent()) << c.length;
  }
}

TEST(DoorDeviceTest, StoppedOutputStillMovesToTheCentringColumn) {
  DeviceDoor door;
  door.state.text.StopKeys = std::string_view("\0S", 2);
  door.t.screen.GotoXY(1, 2);
  WriteLine(door.state, "`C:Hello");
  EXPECT_EQ(39, door.t.screen.WhereX());
  EXPECT_EQ("\x1b[38C", door.TakeSent());
  EXPECT_EQ(DeviceDoor::RowOf(""), door.Row(2));
}

enum class NestedFrom { kPoll, kExpander };

TEST(DoorDeviceTest, AWriteFromInsideTheOutputLandsWholeBeforeTheRest) {
  for (const NestedFrom from : {NestedFrom::kPoll, NestedFrom::kExpander}) {
    const char* name = from == NestedFrom::kPoll ? "from a poll" : "from the expander";
    DeviceDoor door;
    // Stop keys make the output poll with the first character of a chunk.
    door.state.text.StopKeys = "S";
    bool nested = false;
    const auto write_nested = [&] {
      if (nested) return;
      nested = true;
      Write(door.state, "123");
    };
    if (from == NestedFrom::kPoll) {
      door.on_poll = [&](int poll) {
        if (poll == 3) write_nested();  // the stop look at the second chunk's C
      };
    } else {
      door.state.hooks.term.ExpandCodeChar = [&](std::uint8_t ch) {
        if (ch == 'C') write_nested();
        const char c = static_cast<char>(ch);
        return Text<>(std::string_view(&c, 1));
      };
    }
    // The second chunk begins with the C.
    const std::string first_chunk(kDeviceBufferSize - 2, 'a');
    Write(door.state, "AB" + first_chunk + "CDEF");
    const std::string expected = "AB" + first_chunk + "123CDEF";
    EXPECT_EQ(expected, door.TakeSent()) << name;
    EXPECT_EQ(DeviceDoor::RowOf(expected.substr(kScreenColumns)), door.Row(2)) << name;
  }
}

TEST(DoorDeviceTest, LongWritesGoOutIn128ByteChunksWithAPollAfterEach) {
  const ChunkCase cases[] = {{0, 1}, {5, 1}, {127, 1}, {128, 2}, {129, 2}, {256, 3}, {300, 3}};
  for (const ChunkCase& c : cases) {
    DeviceDoor door;
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    Write(door.state, text);
    EXPECT_EQ(c.polls, door.polls) << c.length;
    EXPECT_EQ(text, door.TakeSent()) << c.length;
  }
}

TEST(DoorDeviceTest, EveryTransferPushesItsOutputBeforeThePollAfterIt) {
  for (const std::size_t length : {0, 5, 128, 300}) {
    DeviceDoor door;
    std::string held_at_polls;
    door.on_poll = [&door, &held_at_polls](int) { held_at_polls += door.t.serial.unpushed; };
    Write(door.state, std::string(length, 'x'));
    EXPECT_EQ("", held_at_polls) << length;
    EXPECT_EQ("", door.t.serial.unpushed) << length;
    EXPECT_EQ(door.polls, door.t.serial.pushes) << length << ": one push per transfer";
    EXPECT_EQ(std::string(length, 'x'), door.TakeSent()) << length;
  }
}

TEST(DoorDeviceTest, EachChunkIsTestedForCentringOnItsOwn) {
  DeviceDoor door;
  // 128 characters end on row 2 at column 49; the next chunk is a line.
  Write(door.state, std::string(128, 'x') + "`C:Hi\r\n");
  EXPECT_EQ("`C:Hi", door.Row(2).substr(39, 5));
  EXPECT_EQ(std::string(128, 'x') + "\x1b[9D`C:Hi\r\n", door.TakeSent());
}

TEST(DoorDeviceTest, LocalCallersGetNothingWhileTheLocalScreenShowsIt) {
  DeviceDoor door;
  door.state.LocalMode = true;
  std::string hooked;
  door.state.link.SendHook = [&hooked](std::uint8_t ch) { hooked += static_cast<char>(ch); };
  WriteLine(door.state, "Hello");
  Write(door.state, "\x1b[1;33mthere");
  EXPECT_EQ("", door.TakeSent());
  EXPECT_EQ("Hello\r\n\x1b[1;33mthere", hooked) << "the send hook still sees what a caller would get";
  EXPECT_EQ(DeviceDoor::RowOf("Hello"), door.Row(1));
  EXPECT_EQ(DeviceDoor::RowOf("there"), door.Row(2));
  EXPECT_EQ(0x0E, door.t.screen.AttrAt(0, 1));
}

TEST(DoorDeviceTest, AvatarCodesAreCarriedOutLocallyAndPassedToTheCaller) {
  DeviceDoor door;
  // Ctrl-Y x 5: a repeat code, split across two writes.
  Write(door.state, "\x19x");
  Write(door.state, "\x05!");
  EXPECT_EQ("\x19x\x05!", door.TakeSent());
  EXPECT_EQ(DeviceDoor::RowOf("xxxxx!"), door.Row(1));
}

TEST(DoorDeviceTest, StatementsWrittenTogetherAreCentredAndStoppedAsSeparateWrites) {
  // Three chunks: the second a centred line, the third stopped by the test
  // before it; nothing of the third is shown, not even its centring.
  const std::string first(kDeviceBufferSize - 2, 'x');
  const std::string centred = "`C:Hi\r\n" + std::string(kDeviceBufferSize - 7, 'y');
  const std::string text = first + "\r\n" + centred + "`C:stopped here";
  DeviceDoor separate;
  for (std::size_t at = 0; at < 2 * kDeviceBufferSize; at += kDeviceBufferSize)
    Write(separate.state, std::string_view(text).substr(at, kDeviceBufferSize));
  DeviceDoor together;
  int asked = 0;
  const std::size_t written = BoundDoorDevice(together.state)->WriteStatements(text, [&asked] { return ++asked < 2; });
  EXPECT_EQ(2, asked) << "before each chunk after the first";
  EXPECT_EQ(2 * kDeviceBufferSize, written);
  EXPECT_EQ(separate.TakeSent(), together.TakeSent());
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(separate.Row(row), together.Row(row)) << row;
  EXPECT_EQ("`C:Hi", together.Row(3).substr(39, 5));
  EXPECT_EQ("", together.t.serial.unpushed) << "the end of the run is offered to the link";
}

TEST(DoorDeviceTest, AQuietLinkIsNotPolledAfterEveryChunk) {
  for (const bool quiet : {false, true}) {
    DeviceDoor door;
    door.state.text.StopKeys = "S";
    door.t.serial.look_due = !quiet;
    door.state.call.Monitor.LastTick = static_cast<std::int32_t>(door.t.clock.Ticks());
    const std::string text(40 * kDeviceBufferSize, 'z');
    const int before = door.polls;
    EXPECT_EQ(text.size(), BoundDoorDevice(door.state)->WriteStatements(text, [] { return true; }));
    EXPECT_EQ(text, door.TakeSent()) << quiet;
    // With news at every look: the stop look and the poll of each chunk.
    EXPECT_EQ(quiet ? 0 : 2 * 40, door.polls - before) << quiet;
    // A key already gathered is looked at all the same.
    door.state.keys.RemoteKeys += "S";
    Write(door.state, "after");
    EXPECT_EQ("a", door.TakeSent()) << quiet << ": stopped at the first character";
  }
}

}  // namespace
}  // namespace tiva
