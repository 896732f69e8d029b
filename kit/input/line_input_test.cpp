#include "kit/input/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/input/key_input.h"
#include "kit/term/door_device_testing.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

struct LineCase {
  std::string_view name;
  std::string local;   // the sysop's keys; NUL and the next byte are one extended key
  std::string remote;  // the caller's keys, as the key poll buffers them
  std::string line;    // what the door gets
  std::string sent;    // the echo the caller receives
};

// A NUL consumes the byte after it as its scan code; a NUL at the very end has no partner and is
// typed as a plain character.
void TypeLocally(FakeKeyboard& keyboard, std::string_view keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      keyboard.PressExtended(static_cast<std::uint8_t>(keys[++i]));
    } else {
      keyboard.Type(keys.substr(i, 1));
    }
  }
}

TEST(LineInputTest, TypedLinesAreEchoedOnBothScreensAndReturned) {
  const std::string full(kInputLineMax, 'x');
  const LineCase cases[] = {
      {"sysop types", "abc\r", "", "abc", "abc\r\n"},
      {"caller types", "", "abc\r", "abc", "abc\r\n"},
      {"both type, the sysop first", "ab", "cd\r", "abcd", "abcd\r\n"},
      {"a backtick shows and is stored once", "a`b\r", "", "a`b", "a`b\r\n"},
      {"backspace at the start does nothing", "\b\bab\b\bc\r", "", "c", "ab\b \b\b \bc\r\n"},
      {"control characters are ignored", "a\x01\x07\t\n\x0b\x0c\x1b\037b\r", "", "ab", "ab\r\n"},
      {"extended keys are ignored", std::string("\0Ka\0M\r", 6), "", "a", "a\r\n"},
      {"Del at the end erases the character before it", std::string("ab\0S\0Sc\0S\0S\0Sd\r", 15), "", "d",
       "ab\b \b\b \bc\b \bd\r\n"},
      {"the caller's Del erases too", "", std::string("ab\0Sc\r", 6), "ac", "ab\b \bc\r\n"},
      {"the caller's extended keys are ignored", "", std::string("\0Ka\r", 4), "a", "a\r\n"},
      {"characters past the limit are refused", full + "yz\r", "", full, full + "\r\n"},
      {"rubbing out makes room again", full + "\byz\r", "", full.substr(1) + "y", full + "\b \by\r\n"},
      {"an empty line", "\r", "", "", "\r\n"},
  };
  for (const LineCase& c : cases) {
    DeviceDoor door;
    door.ExpandDoubledBackticks();
    TypeLocally(door.t.keyboard, c.local);
    door.state.keys.RemoteKeys = std::string_view(c.remote);
    EXPECT_EQ(c.line, ReadInputLine(door.state).str()) << c.name;
    EXPECT_EQ(VisibleBytes(c.sent), VisibleBytes(door.TakeSent())) << c.name;
    EXPECT_FALSE(PollKeys(door.state)) << c.name << ": the carriage return ends the read";
    if (c.line.size() < kScreenColumns) {
      EXPECT_EQ(DeviceDoor::RowOf(c.line), door.Row(1)) << c.name;
      EXPECT_EQ(2, door.t.screen.WhereY()) << c.name;
      EXPECT_EQ(1, door.t.screen.WhereX()) << c.name;
    }
  }
}

// ReadLine's closing poll already moves the t of the second line into the key buffer, and the next
// read must still find it.
TEST(LineInputTest, ReadLineLeavesTheRestOfTheKeysWaiting) {
  DeviceDoor door;
  door.t.keyboard.Type("one\rtwo\r");
  EXPECT_EQ("one", ReadLine(door.state));
  EXPECT_EQ("two", ReadLine(door.state));
}

struct OptionCase {
  std::string_view name;
  InputOptions options;
  std::string local;
  std::string line;
  std::string sent;
};

TEST(LineInputTest, OptionsLimitFilterStartAndMask) {
  const std::string del("\0S", 2);
  const OptionCase cases[] = {
      {"no options read as ReadLine", {}, "a`b\r", "a`b", "a`b\r\n"},
      {"a length limit", {.max_length = 3}, "abcde\b\bxyz\r", "axy", "abc\b \b\b \bxy\r\n"},
      {"a limit above the line's room", {.max_length = 1000}, "ab\r", "ab", "ab\r\n"},
      {"digits only", {.allowed = InputChars::kDigits}, "1a2 -3\r", "123", "123\r\n"},
      {"a file name", {.allowed = InputChars::kFileName}, "..a/b\\c:d e.TXT~\r", "abcde.TXT~", "abcde.TXT~\r\n"},
      {"an initial text", {.initial = "Oslo"}, "\b\bnd\r", "Osnd", "Oslo\b \b\b \bnd\r\n"},
      {"an initial text filtered and cut",
       {.max_length = 2, .allowed = InputChars::kDigits, .initial = "1x234"},
       "\r",
       "12",
       "12\r\n"},
      {"masked", {.echo = InputEcho::kMasked}, "se`cret\b\r", "se`cre", "*******\b \b\r\n"},
      {"masked initial text", {.initial = "pw", .echo = InputEcho::kMasked}, "\r", "pw", "**\r\n"},
      {"Del at the end rubs out", {}, "abc" + del + del + "d\r", "ad", "abc\b \b\b \bd\r\n"},
      {"other extended keys do nothing", {}, std::string("a\0Kb\r", 5), "ab", "ab\r\n"},
  };
  for (const OptionCase& c : cases) {
    DeviceDoor door;
    door.ExpandDoubledBackticks();
    TypeLocally(door.t.keyboard, c.local);
    EXPECT_EQ(c.line, InputLine(door.state, c.options).str()) << c.name;
    EXPECT_EQ(VisibleBytes(c.sent), VisibleBytes(door.TakeSent())) << c.name;
  }
}

TEST(LineInputTest, AMaskedLineNeverReachesEitherScreen) {
  DeviceDoor door;
  door.t.keyboard.Type("hunter2\r");
  door.state.keys.RemoteKeys = std::string_view("");
  EXPECT_EQ("hunter2", InputLine(door.state, {.echo = InputEcho::kMasked}).str());
  EXPECT_EQ("*******\r\n", door.TakeSent());
  EXPECT_EQ(DeviceDoor::RowOf("*******"), door.Row(1));
}

TEST(LineInputTest, FileNameCharacters) {
  EXPECT_FALSE(InputCharAllowed(InputChars::kFileName, '.', 0));
  EXPECT_TRUE(InputCharAllowed(InputChars::kFileName, '.', 1));
  for (const char ch : std::string_view("/\\: *?\"<>|")) {
    EXPECT_FALSE(InputCharAllowed(InputChars::kFileName, ch, 3)) << ch;
  }
  EXPECT_FALSE(InputCharAllowed(InputChars::kAnything, '\x1b', 0));
  EXPECT_TRUE(InputCharAllowed(InputChars::kAnything, '\xe1', 0));
}

}  // namespace
}  // namespace tiva
