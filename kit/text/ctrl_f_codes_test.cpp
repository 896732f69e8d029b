/*
 * Fills a caller's record with known values, writes Ctrl-F codes to the door and compares the text
 * that comes out. A table covers the fields one by one, while the other tests change a single
 * field first and look at an edge case. The group tests put their files into the scratch
 * directory, which is the system directory, or into its NODE3 folder, the node's own, before the
 * code is written. The ratio test calls CtrlFCode directly and leaves the device out.
 */
#include "kit/text/ctrl_f_codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/text/code_info_files.h"
#include "kit/text/control_codes_testing.h"

namespace tiva {
namespace {

// Blanks at the end count: a date is nine characters wide and the switch texts are three.
struct FieldCase {
  char code;
  std::string_view shown;
};

// The sample caller: Joe Caller of Springfield, ANSI and clear-screen set,
// date format 1 (DD-MM-YY).
constexpr FieldCase kFieldCases[] = {
    {'A', "Joe Caller"},
    {'a', "Joe Caller"},
    {'B', "Springfield"},
    {'C', "Unknown"},
    {'D', "555-0100"},
    {'E', "555-0199"},
    {'F', "14-06-95 "},
    {'G', "21:30"},
    {'H', "X------X"},
    {'I', "--------"},
    {'J', "-X------"},
    {'K', "XXXXXXXX"},
    {'L', "17"},
    {'M', "7"},
    {'N', "99"},
    {'O', "100"},
    {'P', "42"},
    {'Q', "3"},
    {'R', "300"},
    {'S', "31"},
    {'T', "9000"},
    {'U', "5"},
    {'V', "24"},
    {'W', "Joe"},
    {'X', "ON "},
    {'Y', "OFF"},
    {'Z', "ON "},
    {'0', "ON "},
    {'1', "OFF"},
    {'2', "ON "},
    {'3', "Joe"},
    {'4', "02-01-94 "},
    {'5', "15-03-70 "},
    {'6', "Invalid  "},
    {'8', "OFF"},
    {';', "ON "},
    {'(', "OFF"},
    {'<', "DD-MM-YY"},
    {'=', "OFF"},
    {'>', "Nobody"},
    {'?', "7"},
    {'@', "29"},
    {'[', "120"},
    {'\\', "English"},
    {']', "Likes doors"},
    {'$', "First text"},
    {'%', "Second text"},
    {'&', "Third text"},
    {'\'', "Male"},
    {'!', "Z"},
    {'*', "2"},
    {'+', "1"},
    {'9', ""},
    {'^', ""},
};

class CtrlFCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExitInfoRecord& info = door.state.files.ExitInfo;
    // Flags are shown with the lowest bit on the left: 0x81 gives X------X, and 0x02 below gives
    // -X------.
    info.SetFlagsA(0x81);
    info.SetFlagsC(0x02);
    info.SetFlagsD(0xFF);
    info.SetNetmailCredit(17);
    info.SetHighRead(99);
    // With the 31 downloads below the ratio is 31 / (3 + 1) = 7; for the kilobytes it is 9000 /
    // (300 + 1) = 29.
    info.SetUploadFiles(3);
    info.SetUploadK(300);
    info.SetDownloadFiles(31);
    info.SetDownloadK(9000);
    // Adds bit 6 for code 0 and keeps the sample's own bits, which X, Y, Z and 1 show.
    info.SetUserAttr(static_cast<std::uint8_t>(info.UserAttr() | 0x40));
    // Bits 0 and 2, so codes 2 and ; are ON while 8 and ( stay OFF.
    info.SetUserAttr2(0x05);
    info.SetLimitForSpeed(120);
    info.SetUserComment("Likes doors");
    info.SetUserText1("First text");
    info.SetUserText2("Second text");
    info.SetUserText3("Third text");
    info.SetGender(1);
    info.SetShownChar('Z');
    info.SetFileGroup(2);
    info.SetMessageGroup(1);
    door.state.text.Language.LanguageInfo.SetName("English");
  }

  CodesDoor door;
};

TEST_F(CtrlFCodesTest, EachCodeInsertsItsFieldOnBothScreens) {
  // In the second round the Ctrl-F and its character arrive in separate writes, so the pending
  // state is tested for every code in the table.
  for (const bool byte_by_byte : {false, true}) {
    for (const FieldCase& c : kFieldCases) {
      door.TakeSent();
      // Each case starts from an empty row 1 with the cursor at its start, or the text of the case
      // before would be compared too.
      door.t.screen.ClearWindow(7);
      door.t.screen.GotoXY(1, 1);
      // The bar marks where the field ends, so trailing blanks and codes that insert nothing are
      // checked as well.
      const std::string input = std::string("\x06") + c.code + "|";
      door.Feed(input, byte_by_byte);
      const std::string shown = std::string(c.shown) + "|";
      EXPECT_EQ(door.TakeSent(), shown) << "code " << c.code << (byte_by_byte ? " byte by byte" : "");
      EXPECT_EQ(door.RowStart(1, shown.size()), shown) << "code " << c.code;
    }
  }
}

TEST_F(CtrlFCodesTest, TheFirstWordIsTheWholeNameWithoutASpace) {
  door.state.files.ExitInfo.SetUserName("Cher");
  door.Feed("\x06W.\x06w");
  EXPECT_EQ(door.TakeSent(), "Cher.Cher");
}

TEST_F(CtrlFCodesTest, InsertedFieldsAreShownAsTheyAreStored) {
  // Codes inside a field are the caller's own characters, not the
  // system's: they reach the screens unchanged.
  door.state.files.ExitInfo.SetUserName("`A12:\006A");
  door.Feed("\006A!");
  EXPECT_EQ(door.TakeSent(), "`A12:\006A!");
  // Still the starting colour: had the name been expanded, it would now be 12.
  EXPECT_EQ(door.state.output.CurrentAttr, 7);
}

TEST_F(CtrlFCodesTest, ACodeSplitAcrossWritesStillInsertsTheField) {
  door.Feed("Hi \x06");
  door.Feed("A.");
  EXPECT_EQ(door.TakeSent(), "Hi Joe Caller.");
}

TEST_F(CtrlFCodesTest, WithControlCodesOffTheCodePassesUnchanged) {
  door.state.text.Codes.ControlCodes = false;
  door.Feed("\006A");
  EXPECT_EQ(door.TakeSent(), "\006A");
}

// The stored counts, before one is added to the uploads.
struct RatioCase {
  std::int32_t downloads;
  std::int32_t uploads;
  std::string_view shown;
};

// Downloads over uploads + 1: exact in 64 bits, "0" when the divisor is
// zero or below (a count of -1 or less in the drop file).
constexpr RatioCase kRatioCases[] = {
    {10, 0, "10"},
    {0, 0, "0"},
    {10, 4, "2"},
    {10, -1, "0"},
    {10, -2, "0"},
    {INT_MIN, -2, "0"},
    {INT_MAX, 0, "2147483647"},
    {INT_MAX, INT_MAX, "0"},
    {-50, 3, "0"},
};

TEST_F(CtrlFCodesTest, RatiosAreExactAndNeverDivideByZeroOrBelow) {
  ExitInfoRecord& info = door.state.files.ExitInfo;
  for (const RatioCase& c : kRatioCases) {
    // Both pairs get the same numbers, so one table serves both ratio codes. INT_MIN with -2 would
    // divide by -1, and INT_MAX uploads plus one would not fit in 32 bits; -50 / 4 is -12, shown
    // as 0.
    info.SetDownloadFiles(c.downloads);
    info.SetUploadFiles(c.uploads);
    info.SetDownloadK(c.downloads);
    info.SetUploadK(c.uploads);
    EXPECT_EQ(CtrlFCode(door.state, '?').view(), c.shown) << c.downloads << " / (" << c.uploads << " + 1)";
    EXPECT_EQ(CtrlFCode(door.state, '@').view(), c.shown) << c.downloads << " / (" << c.uploads << " + 1)";
  }
}

std::string GroupRecord(std::string_view name) {
  // The filler is not zero, so a name read beyond its length byte would show up in the output.
  std::string record(kGroupRecordSize, '\xEE');
  // These first two bytes are the same in each record, so the tests find a group by its place in
  // the file and not by a number stored in it.
  record[0] = 1;
  record[1] = 0;
  record[2] = static_cast<char>(name.size());
  record.replace(3, name.size(), name);
  return record;
}

TEST_F(CtrlFCodesTest, GroupNamesComeFromTheNodeCopyOrElseTheSystemCopy) {
  door.dir.Write("NODE3/FGROUPS.RA", GroupRecord("Node files") + GroupRecord("Node uploads"));
  door.dir.Write("FGROUPS.RA", GroupRecord("System files") + GroupRecord("System uploads"));
  door.dir.Write("MGROUPS.RA", GroupRecord("Local mail") + GroupRecord("Echo mail"));
  // File group 2 is the second record of the node's file. There is no message group file for the
  // node, so group 1 comes from the system's.
  door.Feed("\x06#|\x06)");
  EXPECT_EQ(door.TakeSent(), "Node uploads|Local mail");
}

TEST_F(CtrlFCodesTest, AMissingGroupOrGroupFileGivesNothing) {
  // The name lies whole within the 100 bytes that are left, but a record that is cut short still
  // gives nothing.
  door.dir.Write("MGROUPS.RA", GroupRecord("Local mail") + GroupRecord("Echo").substr(0, 100));
  struct Case {
    std::uint16_t group;
    std::string_view what;
  };
  for (const Case c : {Case{0, "group 0"}, Case{2, "a cut record"}, Case{3, "past the end"}}) {
    door.state.files.ExitInfo.SetMessageGroup(c.group);
    door.Feed("<\x06)>");
    EXPECT_EQ(door.TakeSent(), "<>") << c.what;
  }
  door.state.files.ExitInfo.SetFileGroup(1);
  door.Feed("<\x06#>");
  EXPECT_EQ(door.TakeSent(), "<>") << "no FGROUPS.RA anywhere";
}

TEST_F(CtrlFCodesTest, TheNodeCopyAnswersEvenWhenItLacksTheGroup) {
  door.dir.Write("NODE3/MGROUPS.RA", GroupRecord("Node mail"));
  door.dir.Write("MGROUPS.RA", GroupRecord("Local mail") + GroupRecord("Echo mail"));
  // The system copy has a second group, but the node's file exists and is the only one asked.
  door.state.files.ExitInfo.SetMessageGroup(2);
  door.Feed("<\x06)>");
  EXPECT_EQ(door.TakeSent(), "<>");
}

}  // namespace
}  // namespace tiva
