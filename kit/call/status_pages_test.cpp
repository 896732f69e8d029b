#include "kit/call/status_pages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "kit/bbsfiles/page_stat.h"
#include "kit/call/status_line.h"
#include "kit/call/status_line_testing.h"

namespace tiva {
namespace {

// One drawn page: `setup` changes the sample call before drawing, and the two lines are the full
// rows expected, padding included.
struct PageCase {
  std::string name;
  std::uint8_t page;
  std::function<void(DoorState&)> setup;
  std::string line1;
  std::string line2;
};

class StatusPagesTest : public ::testing::Test {
 protected:
  // Draws the case's page as the function keys do and compares both rows,
  // characters and colours.
  void Check(const PageCase& c) {
    // A new door for each case keeps one case's changes to the drop file, PageStat.RA or output
    // flags out of the next.
    StatusDoor door;
    // Cases that use the sample call as it is pass nullptr, and calling an empty std::function
    // would throw.
    if (c.setup) c.setup(door.state);
    ShowStatusPage(door.state, static_cast<std::uint8_t>(c.page + kForceRedraw));
    // Rows count from 0 here, so 23 and 24 are the screen's rows 24 and 25.
    EXPECT_EQ(door.Row(23), c.line1) << c.name;
    EXPECT_EQ(door.Row(24), c.line2) << c.name;
    // Page 10 turns the status line off, so its two blank rows must be in plain 0x07 and not in
    // the status colours.
    const std::uint8_t attr = c.page == 10 ? 0x07 : kSampleStatusAttr;
    // All 80 cells are compared, so the padding after the text must carry the colour too.
    EXPECT_EQ(door.Attrs(23), std::string(80, static_cast<char>(attr))) << c.name;
    EXPECT_EQ(door.Attrs(24), std::string(80, static_cast<char>(attr))) << c.name;
  }
};

TEST_F(StatusPagesTest, EveryPageFromTheSampleCall) {
  const PageCase cases[] = {
      {"page 1", 1, nullptr,
       Layout({{0, "Joe Caller of Springfield at 38400 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 100   Time: 60 mins"}, {43, "[ANSI]"}, {69, "[F9]=Help"}})},
      {"page 2", 2,
       [](DoorState& s) {
         s.files.ExitInfo.SetBirthDate("03-17-05");  // 21 tomorrow
       },
       Layout({{0, "Voice#: 555-0199"}, {22, "Last Call    : 21:30 on 14-Jun-95  First Call : 02-Jan-94"}}),
       Layout({{0, "Data #: 555-0100"}, {22, "Times Called : 42"}, {47, "Age : 20"}, {58, "Birthdate : 17-Mar-05"}})},
      {"page 3", 3,
       [](DoorState& s) {
         s.files.ExitInfo.SetUploadK(1234);
         s.files.ExitInfo.SetUploadFiles(5);
         s.files.ExitInfo.SetDownloadK(99999);
         s.files.ExitInfo.SetDownloadFiles(321);
         // The lowest bit is the leftmost mark: 0x02 in set D gives -X------, while 0x81 marks
         // both ends of set A.
         s.files.ExitInfo.SetFlagsA(0x81);
         s.files.ExitInfo.SetFlagsC(0xFF);
         s.files.ExitInfo.SetFlagsD(0x02);
       },
       Layout({{0, "UpLoads: 1234k, 5 files"}, {32, "Downloads: 99999k, 321 files"}}),
       Layout({{0, "Flags: (A):X------X  (B):--------  (C):XXXXXXXX  (D):-X------"}})},
      {"page 4", 4,
       [](DoorState& s) {
         s.files.ExitInfo.SetEventPending(1);
         s.files.ExitInfo.SetEventTime("23:00");
         s.files.ExitInfo.SetEventErrorLevel(10);
         // The blanks and the tab around the comment must be gone from the row, which shows just
         // "likes cats" after "Com: ".
         s.files.ExitInfo.SetUserComment(" \tlikes cats  ");
       },
       Layout({{0, "Last Caller: Sysop    Total System Calls : 1234"}, {67, "[Time:14:05]"}}),
       Layout({{0, "Next Event: 23:00, errlvl: 10, Com: likes cats"}})},
      {"page 5", 5,
       [](DoorState& s) {
         s.files.ExitInfo.SetHighRead(555);
         s.files.ExitInfo.SetGroup(3);
         s.files.ExitInfo.SetNetmailCredit(25);
         s.text.Language.LanguageInfo.SetName("English");
       },
       Layout({{0, "Msgs posted    : 7"}, {29, "Highread : 555"}, {58, "English"}, {67, "Group : 3"}}),
       Layout({{0, "Netmail credit : 25"}, {29, "Handle   : Joe"}})},
      {"page 7 without EMSI", 7, nullptr, Layout({{0, kEmsiHeading}}), Layout({})},
      {"page 7", 7,
       [](DoorState& s) {
         // Without this flag page 7 shows only its heading, as the case before expects; with it
         // the label and the two EMSI texts appear.
         s.files.ExitInfo.SetEmsiHandshake(1);
         s.files.ExitInfo.SetEmsiTextB("Fido Point BBS, Oslo");
         s.files.ExitInfo.SetEmsiTextA("Sysop Al");
       },
       Layout({{0, kEmsiLabel}, {16, "Fido Point BBS,"}}),
       Layout({{0, kEmsiWrapLabel}, {14, "Oslo"}, {71, "Sysop Al"}})},
      {"page 8", 8,
       [](DoorState& s) {
         // The door's own line keeps its leading blanks, unlike the user comment on page 4.
         s.call.DoorInfoLine1 = "  The door's first line";
         s.call.DoorInfoLine2 = "";
       },
       Layout({{0, "  The door's first line"}}), Layout({})},
      {"page 9", 9, nullptr, Layout({{0, "ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS"}}),
       Layout({{0, "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats"}})},
      {"page 10", 10, nullptr, Layout({}), Layout({})},
  };
  for (const PageCase& c : cases) Check(c);
}

TEST_F(StatusPagesTest, CallPageTags) {
  const PageCase cases[] = {
      {"the caller of the example", 1,
       [](DoorState& s) {
         s.files.ExitInfo.SetUserName("Al");
         s.files.ExitInfo.SetUserCity("Oslo");
         s.files.ExitInfo.SetSpeed(2400);
         // With this flag set the suffix from Modem.RA follows the speed, and a slash is put
         // between them: 2400 and ARQ give 2400/ARQ.
         s.files.ExitInfo.SetSpeedSuffixFlag(1);
         s.files.ModemRa.SetSpeedSuffix("ARQ");
       },
       Layout({{0, "Al of Oslo at 2400/ARQ bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 100   Time: 60 mins"}, {43, "[ANSI]"}, {69, "[F9]=Help"}})},
      {"suffix with its own slash, EMSI, paging off, node 12", 1,
       [](DoorState& s) {
         s.files.ExitInfo.SetSpeedSuffixFlag(1);
         // A suffix that brings its own slash must not get a second one.
         s.files.ModemRa.SetSpeedSuffix("/V42");
         s.files.ExitInfo.SetEmsiHandshake(1);
         // The node number is right-aligned in two columns, so 12 fills the place of the blank in
         // "[Line: 1]" and the tag keeps its width.
         s.NodeNumber = 12;
         WritePageStat(s, page_stat::kOff);
       },
       Layout(
           {{0, "Joe Caller of Springfield at 38400/V42 bps"}, {51, "[EMSI]"}, {58, "[PAGE OFF]"}, {69, "[Line:12]"}}),
       Layout({{0, "Security: 100   Time: 60 mins"}, {43, "[ANSI]"}, {69, "[F9]=Help"}})},
      {"sysop next with ANSI and AVATAR", 1,
       [](DoorState& s) {
         s.files.ExitInfo.SetSysopNext(1);
         s.output.AvatarOn = true;
       },
       Layout({{0, "Joe Caller of Springfield at 38400 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 100   Time: 60 mins"}, {38, "[SN]"}, {43, "[ANSI]"}, {50, "[AVT]"}, {69, "[F9]=Help"}})},
      {"RIP hides the terminal tags", 1,
       [](DoorState& s) {
         // RIP takes the column of the ANSI tag, and the AVATAR tag goes as well although both
         // modes are on.
         s.files.ExitInfo.SetRipOn(1);
         s.output.AvatarOn = true;
       },
       Layout({{0, "Joe Caller of Springfield at 38400 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 100   Time: 60 mins"}, {43, "[RIP]"}, {69, "[F9]=Help"}})},
      {"plain terminal, local caller", 1,
       [](DoorState& s) {
         // With neither ANSI nor AVATAR on, the tag columns stay blank and the help tag keeps its
         // column 69.
         s.output.AnsiOn = false;
         s.files.ExitInfo.SetSpeed(0);
         s.files.ExitInfo.SetMinutesLeft(5);
       },
       Layout({{0, "Joe Caller of Springfield at 0 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 100   Time: 5 mins"}, {69, "[F9]=Help"}})},
  };
  for (const PageCase& c : cases) Check(c);
}

TEST_F(StatusPagesTest, ThePageTagFollowsPagingHoursAtTheMomentOfDrawing) {
  // The sample call is on a Monday at 14:05.
  struct Case {
    std::string_view file, start, end, tag;
  };
  // The cases with value 1 show that both limits are exclusive: at 14:05 a range starting or
  // ending at 14:05 is off, while 14:04 to 14:06 is on. Two empty times mean no restriction. Value
  // 2 is off even inside the hours and 3 is on even outside them; 0 and 4 give what the hours
  // would give.
  constexpr Case kCases[] = {
      {"1\r\n", "08:00", "22:00", "[PAGE ON]"},  {"1\r\n", "14:05", "22:00", "[PAGE OFF]"},
      {"1\r\n", "14:04", "14:06", "[PAGE ON]"},  {"1\r\n", "08:00", "14:05", "[PAGE OFF]"},
      {"1\r\n", "22:00", "06:00", "[PAGE OFF]"}, {"1\r\n", "15:00", "14:00", "[PAGE OFF]"},
      {"1\r\n", "14:05", "14:05", "[PAGE OFF]"}, {"1\r\n", "", "", "[PAGE ON]"},
      {"0\r\n", "08:00", "22:00", "[PAGE ON]"},  {"4\r\n", "22:00", "06:00", "[PAGE OFF]"},
      {"2\r\n", "08:00", "22:00", "[PAGE OFF]"}, {"3\r\n", "22:00", "06:00", "[PAGE ON]"},
  };
  for (const Case& c : kCases) {
    StatusDoor door;
    door.dir.Write("PageStat.RA", c.file);
    // Slot 1 is the one read on the sample call's Monday, so the hours under test must go there.
    door.state.files.ConfigRa.SetPagingStart(1, c.start);
    door.state.files.ConfigRa.SetPagingEnd(1, c.end);
    ShowStatusPage(door.state, 1 + kForceRedraw);
    // Comparing just the tag's length is enough, because ON and OFF already differ within the
    // shorter tag.
    EXPECT_EQ(door.Row(23).substr(58, c.tag.size()), c.tag)
        << "file \"" << c.file << "\", hours " << c.start << " to " << c.end;
  }
}

TEST_F(StatusPagesTest, LongValuesPushLaterItemsRight) {
  const PageCase cases[] = {
      {"long name and city are cut before the tags", 1,
       [](DoorState& s) {
         s.files.ExitInfo.SetUserName("Bartholomew Fitzgerald-Wellington");
         s.files.ExitInfo.SetUserCity("Llanfairpwllgwyngyllgogery");
       },
       Layout({{0, "Bartholomew Fitzgerald-Wellington of Llanfairpwllgwyngyll"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 100   Time: 60 mins"}, {43, "[ANSI]"}, {69, "[F9]=Help"}})},
      {"large security and minutes push the tags", 1,
       [](DoorState& s) {
         s.files.ExitInfo.SetSecurity(65535);
         s.files.ExitInfo.SetMinutesLeft(65535);
         s.files.ExitInfo.SetSysopNext(1);
       },
       Layout({{0, "Joe Caller of Springfield at 38400 bps"}, {58, "[PAGE ON]"}, {69, "[Line: 1]"}}),
       Layout({{0, "Security: 65535 Time: 65535 mins"}, {38, "[SN]"}, {43, "[ANSI]"}, {69, "[F9]=Help"}})},
      {"large transfer counts", 3,
       [](DoorState& s) {
         s.files.ExitInfo.SetUploadK(2147483647);
         s.files.ExitInfo.SetUploadFiles(2147483647);
         s.files.ExitInfo.SetDownloadK(-5);
       },
       Layout({{0, "UpLoads: 2147483647k, 2147483647 files"}, {38, "Downloads: 0k, 0 files"}}),
       Layout({{0, "Flags: (A):--------  (B):--------  (C):--------  (D):--------"}})},
      {"a long language name after a long high-read", 5,
       [](DoorState& s) {
         s.files.ExitInfo.SetMsgsPosted(65535);
         s.files.ExitInfo.SetHighRead(2147483647);
         s.files.ExitInfo.SetGroup(3);
         s.text.Language.LanguageInfo.SetName("Norwegian Bokmal Nyn");
         s.files.ExitInfo.SetNetmailCredit(123456789);
       },
       Layout({{0, "Msgs posted    : 65535"},
               {29, "Highread : 2147483647"},
               {50, "Norwegian Bokmal Nyn"},
               {70, "Group : 3"}}),
       Layout({{0, "Netmail credit : 123456789"}, {29, "Handle   : Joe"}})},
      {"a long last caller hides the clock", 4,
       [](DoorState& s) { s.files.ExitInfo.SetLastCaller("Maximilian Alexander Konstantin von Habsburg-Lothringen"); },
       // Cut at the edge: the clock has no room left.
       Layout({{0, "Last Caller: Maximilian Alexander Konstantin von Habsburg-Lothringen"},
               {68, "    Total System Calls : 1234"}}),
       Layout({{0, "Next Event: none, errlvl: 0"}})},
      {"longest telephone number, bad dates, a birth year of the last century", 2,
       [](DoorState& s) {
         s.files.ExitInfo.SetVoicePhone("+47-22-123-45678");
         s.files.ExitInfo.SetDataPhone("");
         s.files.ExitInfo.SetLastCallDate("13-01-95");
         s.files.ExitInfo.SetFirstCallDate("");
         s.files.ExitInfo.SetBirthDate("03-16-94");
         s.files.ExitInfo.SetTimesCalled(2147483647);
       },
       Layout({{0, "Voice#: +47-22-123-4567"}, {23, "Last Call    : 21:30 on Invalid    First Call : Invalid  "}}),
       Layout({{0, "Data #: "}, {22, "Times Called : 2147483647"}, {47, "Age : 32"}, {58, "Birthdate : 16-Mar-94"}})},
  };
  for (const PageCase& c : cases) Check(c);
}

TEST_F(StatusPagesTest, EmsiTextWraps) {
  struct Case {
    std::string text_b;
    std::string line1;
    std::string line2;
  };
  const std::string no_spaces(90, 'x');
  const std::string space_past_the_edge = std::string(70, 'y') + " tail";
  const Case cases[] = {
      // The last word always goes to line 2, even when line 1 has room.
      {"Point BBS", Layout({{0, "Remote system : Point "}}), Layout({{0, "   continued: BBS"}})},
      // Without a space nothing moves: the text is simply cut at the edge.
      {no_spaces, Layout({{0, kEmsiLabel}, {16, no_spaces}}), Layout({{0, kEmsiWrapLabel}})},
      // A space only beyond column 79: everything after the label moves.
      {space_past_the_edge, Layout({{0, kEmsiLabel}}), Layout({{0, kEmsiWrapLabel}, {14, std::string(64, 'y')}})},
      // Ending in a space: nothing moves.
      {"Point BBS ", Layout({{0, "Remote system : Point BBS "}}), Layout({{0, kEmsiWrapLabel}})},
  };
  for (const Case& c : cases) {
    StatusDoor door;
    door.state.files.ExitInfo.SetEmsiHandshake(1);
    door.state.files.ExitInfo.SetEmsiTextA("");
    door.state.files.ExitInfo.SetEmsiTextB(c.text_b);
    const std::optional<StatusLines> lines = StatusPageText(door.state, 7);
    ASSERT_TRUE(lines.has_value());
    // 17 is page 7 in its forced-redraw form, the one the shared check gets by adding
    // kForceRedraw.
    ShowStatusPage(door.state, 17);
    EXPECT_EQ(door.Row(23), c.line1) << c.text_b;
    EXPECT_EQ(door.Row(24), c.line2) << c.text_b;
  }
}

TEST_F(StatusPagesTest, EmsiTextAIsRightAligned) {
  StatusDoor door;
  door.state.files.ExitInfo.SetEmsiHandshake(1);
  door.state.files.ExitInfo.SetEmsiTextB("Somewhere");
  // Forty characters must start at column 39 to end where shorter texts do, at column 78.
  door.state.files.ExitInfo.SetEmsiTextA(std::string(40, 'a'));
  ShowStatusPage(door.state, 17);
  EXPECT_EQ(door.Row(24), Layout({{0, kEmsiWrapLabel}, {39, std::string(40, 'a')}}));
}

TEST_F(StatusPagesTest, NumbersWithoutAPageHaveNoText) {
  StatusDoor door;
  // 11 and 16 would be forced redraws of pages 1 and 6 to ShowStatusPage, but the text function
  // takes plain page numbers only.
  for (const std::uint8_t page : {0, 6, 11, 16, 255}) {
    EXPECT_FALSE(StatusPageText(door.state, page).has_value()) << int{page};
  }
}

TEST_F(StatusPagesTest, PageLabelsHaveTheirStoredLengths) {
  EXPECT_EQ(kEmsiHeading.size(), 29u);
  EXPECT_EQ(kEmsiLabel.size(), 16u);
  EXPECT_EQ(kEmsiWrapLabel.size(), 14u);
}

}  // namespace
}  // namespace tiva
