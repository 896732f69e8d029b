/*
 * Feeds Ctrl-K codes as text to a door on a fake platform and checks the bytes sent to the caller,
 * in places also the local screen, the serial port's recorded calls or the leftover code state.
 * The fixture lays out a sample system with a remote caller, so each test starts from known exit
 * info and count files and changes only what it needs. Sent bytes pile up until TakeSent collects
 * them, so a loop has to collect before its next case.
 */
#include "kit/text/ctrl_k_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/text/code_info_files.h"
#include "kit/text/control_codes_testing.h"
#include "kit/util/byte_order.h"
#include "platform/testing/visible_bytes.h"

namespace tiva {
namespace {

struct DataCase {
  char code;
  std::string_view shown;
};

// The sample system on node 3 on Sunday 15 March 2026 at 14:05, with
// MsgInfo.Bbs holding 500, 20 and 7 and Users.Bbs three whole records.
constexpr DataCase kDataCases[] = {
    {'1', "65535"},     {'2', "12"},    {'A', "1234"},   {'B', "Sysop"},  {'C', "7"},  {'D', "500"},
    {'E', "20"},        {'F', "8"},     {'G', "Sunday"}, {'g', "Sunday"}, {'H', "3"},  {'I', "14:05"},
    {'J', "15-03-26 "}, {'M', "0"},     {'N', "00"},     {'O', "1000"},   {'P', "00"}, {'R', "38400"},
    {'S', "Sun"},       {'V', "23:45"}, {'W', "03"},     {'Q', ""},       {'Z', ""},
};

std::string MsgInfo(std::uint16_t first, std::uint16_t second, std::uint16_t third) {
  std::string bytes(6, '\0');
  PutU16(bytes.data(), first);
  PutU16(bytes.data() + 2, second);
  PutU16(bytes.data() + 4, third);
  return bytes;
}

SampleSystemOptions RemoteCaller() {
  SampleSystemOptions options;
  options.remote = true;
  return options;
}

// GoogleTest builds a new fixture for each test, so deleted files, terminal changes and a lowered
// DTR do not reach the next one.
class CtrlKCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExitInfoRecord& info = door.state.files.ExitInfo;
    info.SetNumberK1(65535);
    info.SetNumberK2(12);
    info.SetNumberKF(8);
    info.SetMinutesUsed(static_cast<std::uint16_t>(-3));  // shown signed, so as 0
    info.SetEventTime("23:45");
    door.dir.Write("MsgInfo.Bbs", MsgInfo(500, 20, 7) + "more");
    // The 1000 bytes left over are less than a record and must not be counted as a fourth user.
    door.dir.Write("Users.Bbs", std::string(3 * kUserRecordSize + 1000, '\0'));
  }

  CodesDoor door{RemoteCaller()};
};

TEST_F(CtrlKCodesTest, EachDataCodeInsertsItsTextOnBothScreens) {
  // Feeding byte by byte splits Ctrl-K from its letter, so both ways pass only if the pending code
  // outlives a write.
  for (const bool byte_by_byte : {false, true}) {
    for (const DataCase& c : kDataCases) {
      door.TakeSent();
      door.t.screen.ClearWindow(7);
      // The bar proves that a code takes exactly one character: for Q only the bar remains.
      const std::string input = std::string("\x0b") + c.code + "|";
      door.Feed(input, byte_by_byte);
      const std::string shown = std::string(c.shown) + "|";
      EXPECT_EQ(door.TakeSent(), shown) << "code " << c.code << (byte_by_byte ? " byte by byte" : "");
      EXPECT_EQ(door.RowStart(1, shown.size()), shown) << "code " << c.code;
    }
  }
}

TEST_F(CtrlKCodesTest, TheNodeIsTwoDigitsWide) {
  door.state.NodeNumber = 12;
  door.Feed("\x0bW");
  EXPECT_EQ(door.TakeSent(), "12");
}

TEST_F(CtrlKCodesTest, MissingCountFilesShowZero) {
  ASSERT_TRUE(door.t.files.Delete(door.dir.Path("MsgInfo.Bbs")).ok());
  ASSERT_TRUE(door.t.files.Delete(door.dir.Path("Users.Bbs")).ok());
  // Octal is used before C, D and E because they are hex digits: \x0bC would be read as one longer
  // escape. H is not, so \x0bH works.
  door.Feed("\013C,\013D,\013E,\x0bH");
  EXPECT_EQ(door.TakeSent(), "0,0,0,0");
}

TEST_F(CtrlKCodesTest, AShortMsgInfoCountsWhatItHoldsAndZeroForTheRest) {
  struct Case {
    std::string bytes;
    std::string_view shown;  // first, second, third
  };
  // A number cut in half counts as zero: five bytes hold 9, 8 and one byte of the 7, which shows
  // 9,8,0.
  const Case cases[] = {
      {"", "0,0,0"},
      {MsgInfo(9, 0, 0).substr(0, 1), "0,0,0"},
      {MsgInfo(9, 8, 0).substr(0, 4), "9,8,0"},
      {MsgInfo(9, 8, 7).substr(0, 5), "9,8,0"},
      {MsgInfo(9, 8, 7), "9,8,7"},
  };
  for (const Case& c : cases) {
    door.dir.Write("MsgInfo.Bbs", c.bytes);
    door.Feed("\013D,\013E,\013C");
    EXPECT_EQ(door.TakeSent(), c.shown) << c.bytes.size() << " bytes";
  }
}

TEST_F(CtrlKCodesTest, APromptNumberInsertsThePromptAsItIs) {
  struct Case {
    std::string_view digits;
    std::string_view shown;
  };
  constexpr Case kCases[] = {
      {"068", "YN= Continue? [Yes/no/=]"},
      {"117", "ON "},
      {"abc", ""},  // not a number: prompt 0
      {"999", ""},
  };
  for (const bool byte_by_byte : {false, true}) {
    for (const Case& c : kCases) {
      // Three characters are taken whether or not they are digits, and the closing > then shows as
      // text.
      const std::string input = "<\x0b]" + std::string(c.digits) + ">";
      door.Feed(input, byte_by_byte);
      EXPECT_EQ(door.TakeSent(), std::string("<").append(c.shown).append(">")) << c.digits;
    }
  }
}

TEST_F(CtrlKCodesTest, AHexColourSetsTheLocalColourAndSendsIt) {
  struct Case {
    std::string_view digits;
    std::uint8_t attr;
    std::string_view sent;
  };
  // In G1 the G is skipped but uses up one of the two places, so the colour is 1 and the A after
  // it is text; were it not counted, 1A would be the colour.
  constexpr Case kCases[] = {
      {"1f", 0x1F, "\x1b[1;44mA"},
      {"G1", 0x01, "\x1b[34mA"},  // non-hexadecimal characters are skipped
      {"07", 0x07, "A"},
  };
  for (const Case& c : kCases) {
    // Both colours go back to 7 because the sent sequence holds only the change from the remote
    // one: 07 then sends nothing but the A.
    door.state.output.CurrentAttr = 7;
    door.state.output.RemoteAttr = 7;
    door.t.screen.ClearWindow(7);
    const std::string input = "\x0b[" + std::string(c.digits) + "A";
    door.Feed(input);
    EXPECT_EQ(door.state.output.CurrentAttr, c.attr) << c.digits;
    EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes(c.sent)) << c.digits;
    EXPECT_EQ(door.t.screen.AttrAt(0, 0), c.attr) << c.digits;
  }
}

TEST_F(CtrlKCodesTest, AHexColourIsSetLocallyForAPlainTerminalToo) {
  door.SetTerminal(CodesTerminal::kPlain);
  door.Feed("\x0b[1fA");
  EXPECT_EQ(door.state.output.CurrentAttr, 0x1F);
  EXPECT_EQ(door.t.screen.AttrAt(0, 0), 0x1F);
  EXPECT_EQ(door.TakeSent(), "A");
}

TEST_F(CtrlKCodesTest, ClearToTheEndOfTheLine) {
  // The cursor goes back to row 1, column 2, so the clear removes bc and leaves row 2 alone.
  door.Feed("abc\r\nxyz\x1b[1;2H\x0b\\");
  EXPECT_EQ(VisibleBytes(door.TakeSent()), VisibleBytes("abc\r\nxyz\x1b[1;2H\x1b[K"));
  EXPECT_EQ(door.Row(1), DeviceDoor::RowOf("a"));
  EXPECT_EQ(door.Row(2), DeviceDoor::RowOf("xyz"));
}

bool DtrLowered(const FakeSerialPort& serial) {
  return std::find(serial.calls.begin(), serial.calls.end(), "SetDtr(0)") != serial.calls.end();
}

TEST_F(CtrlKCodesTest, HangUpLowersDtrForARemoteCallerOnly) {
  door.Feed("\x0bX");
  EXPECT_TRUE(DtrLowered(door.t.serial));
  EXPECT_EQ(door.TakeSent(), "");
}

TEST_F(CtrlKCodesTest, HangUpDoesNothingInALocalLogon) {
  door.state.LocalMode = true;
  door.Feed("\x0bX");
  EXPECT_FALSE(DtrLowered(door.t.serial));
}

TEST_F(CtrlKCodesTest, HangUpDoesNothingInRestrictedText) {
  {
    const RestrictedCodes restricted(door.state);
    door.Feed("\x0bx");
  }
  EXPECT_FALSE(DtrLowered(door.t.serial));
}

TEST_F(CtrlKCodesTest, ACodeSplitAcrossWritesAppliesToTheNextWrite) {
  door.Feed("\x0b");
  // The first cut falls between Ctrl-K and W, the later ones inside the number 068, whose digits
  // must be kept over three writes.
  door.Feed("W \x0b]0");
  door.Feed("6");
  door.Feed("8");
  EXPECT_EQ(door.TakeSent(), "03 YN= Continue? [Yes/no/=]");
}

// A display file that shows itself again through the file code.
constexpr std::string_view kSelfShowing = "[\x0b!SELF|]";

TEST_F(CtrlKCodesTest, TheFileCodeShowsADisplayFile) {
  door.dir.Write("HELLO.ASC", "Hello \006A");
  door.Feed("<\x0b!HELLO|>");
  EXPECT_EQ(door.TakeSent(), "<Hello Joe Caller>");
  EXPECT_FALSE(door.state.text.Display.DisplayActive);
  EXPECT_EQ(door.state.text.Codes.code_display_depth, 0);
}

TEST_F(CtrlKCodesTest, DisplaysStartedByTheFileCodeNestFourDeep) {
  door.dir.Write("SELF.ASC", kSelfShowing);
  door.Feed(kSelfShowing);
  // The written text and four displays; the code in the fourth display
  // is consumed and shows nothing.
  EXPECT_EQ(door.TakeSent(), "[[[[[]]]]]");
  EXPECT_EQ(door.state.text.Codes.code_display_depth, 0);
  EXPECT_TRUE(door.state.text.Codes.FileNameBuffer.empty());
}

TEST_F(CtrlKCodesTest, RestrictedTextCannotShowFilesAndLeavesNoCodeBehind) {
  door.dir.Write("HELLO.ASC", "Hello");
  {
    const RestrictedCodes restricted(door.state);
    door.Feed("<\x0b!HELLO|>");
    // This name never gets its closing bar; if it stayed in the buffer past the restriction, it
    // would swallow the word fed next.
    door.Feed("\x0b!never ended");
  }
  door.Feed("after");
  EXPECT_EQ(door.TakeSent(), "<>after");
  EXPECT_FALSE(door.state.text.Codes.restricted);
}

TEST_F(CtrlKCodesTest, AMissingDisplayFileShowsNothing) {
  door.Feed("<\x0b!NOWHERE|>");
  EXPECT_EQ(door.TakeSent(), "<>");
}

TEST_F(CtrlKCodesTest, WithControlCodesOffTheCodePassesUnchanged) {
  door.state.text.Codes.ControlCodes = false;
  // With codes off X is only a letter, so the caller gets the raw bytes and DTR stays up.
  door.Feed("\x0bW\x0bX");
  EXPECT_EQ(door.TakeSent(), "\x0bW\x0bX");
  EXPECT_FALSE(DtrLowered(door.t.serial));
}

}  // namespace
}  // namespace tiva
