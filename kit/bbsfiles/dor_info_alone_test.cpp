#include "kit/bbsfiles/dor_info_alone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

std::vector<std::string> GoodLines() {
  return {"Some BBS", "Sy", "Sop", "COM2", "19200 BAUD,N,8,1", " 0", "ANN", "CALLER", "Somewhere",
          "1",        "60", "45",  "-1"};
}

// CR LF is the default; the line-end test passes LF as well.
std::string FileOf(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

TEST(DorInfoAloneTest, ReadsTheCallerWithEitherLineEnd) {
  for (const std::string_view end : {"\r\n", "\n"}) {
    const DorInfoParse parse = ParseDorInfo(FileOf(GoodLines(), end));
    ASSERT_EQ(parse.problem, "") << end.size();
    EXPECT_FALSE(parse.caller.local);
    EXPECT_EQ(parse.caller.com, 2);
    EXPECT_EQ(parse.caller.speed, 19200u);
    EXPECT_EQ(parse.caller.real_name, "ANN CALLER");
    EXPECT_EQ(parse.caller.security, 60);
    EXPECT_EQ(parse.caller.minutes_left, 45);
    EXPECT_TRUE(parse.caller.ansi);
    EXPECT_FALSE(parse.caller.avatar);
  }
}

TEST(DorInfoAloneTest, GraphicsPortAndLooseFields) {
  struct Case {
    std::size_t line;  // from 1
    const char* value;
    bool local;
    bool ansi;
    bool avatar;
  };
  const Case cases[] = {
      {4, "COM0", true, true, false},
      {4, "com1", false, true, false},
      {10, "0", false, false, false},
      // 2 is ANSI colour, as the BBSes that write the file alone mean it.
      {10, "2", false, true, false},
      {10, "3", false, true, false},
      {1, "", false, true, false},
      {10, "1", false, true, false},
      {9, "", false, true, false},
      {5, "0 BAUD", false, true, false},
      {5, "38400 BAUD-R", false, true, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[c.line - 1] = c.value;
    const DorInfoParse parse = ParseDorInfo(FileOf(lines));
    ASSERT_EQ(parse.problem, "") << c.line << ": " << c.value;
    EXPECT_EQ(parse.caller.local, c.local) << c.value;
    EXPECT_EQ(parse.caller.ansi, c.ansi) << c.value;
    EXPECT_EQ(parse.caller.avatar, c.avatar) << c.value;
  }
  std::vector<std::string> short_form = GoodLines();
  short_form.resize(12);  // the FOSSIL line is often left out
  EXPECT_EQ(ParseDorInfo(FileOf(short_form)).problem, "");
}

TEST(DorInfoAloneTest, AMalformedFileSaysWhatIsWrong) {
  struct Case {
    std::size_t line;  // from 1; 0 cuts the file to 11 lines
    const char* value;
    const char* problem_part;
  };
  // Graphics 7 is a number but above the highest value, 3, so it is refused like "ansi". The
  // minutes line rejects -1 because its range starts at 0.
  const Case cases[] = {
      {0, "", "11 lines, fewer than the 12"},
      {4, "LPT1", "port line 4"},
      {4, "COMX", "port line 4"},
      {5, "fast", "speed line 5"},
      {10, "ansi", "graphics line 10"},
      {10, "7", "graphics line 10"},
      {11, "high", "security level line 11"},
      {12, "-1", "time left line 12"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    if (c.line == 0) {
      lines.resize(11);
    } else {
      lines[c.line - 1] = c.value;
    }
    const DorInfoParse parse = ParseDorInfo(FileOf(lines));
    EXPECT_NE(parse.problem.find(c.problem_part), std::string::npos) << c.line << ": " << parse.problem;
  }
  std::vector<std::string> nameless = GoodLines();
  nameless[6] = nameless[7] = " ";
  EXPECT_NE(ParseDorInfo(FileOf(nameless)).problem.find("names no caller"), std::string::npos);
}

TEST(DorInfoAloneTest, TheNodeComesFromTheName) {
  EXPECT_EQ(DorInfoNodeOf("/srv/bbs/node3/DORINFO3.DEF"), 3);
  EXPECT_EQ(DorInfoNodeOf("dorinfo12.def"), 12);
  // The first two names differ in case and in having a directory, and neither matters. The last
  // three give 0 for different reasons: a letter instead of digits, a number below 1, and another
  // kind of name.
  EXPECT_EQ(DorInfoNodeOf("DORINFOA.DEF"), 0);
  EXPECT_EQ(DorInfoNodeOf("DORINFO0.DEF"), 0);
  EXPECT_EQ(DorInfoNodeOf("DOOR.SYS"), 0);
}

// The platform is declared before the state because members are built in that order and the state
// takes it in its constructor.
class DorInfoDetectTest : public ::testing::Test {
 protected:
  DorInfoDetectTest() {
    state.output.StdOut = &sink;
    // The detector appends the file name directly to CurrentDir, so the slash has to be part of
    // it.
    state.files.CurrentDir = dir.path() + "/";
  }

  TestPlatform t;
  HookedDoorState state{t.platform};
  RecordingSink sink;
  TempDir dir;
};

// The detector asks for DORINFO1.DEF while the file on disk is in lower case, so finding it shows
// that case is ignored. The link source is the upper-case name, not the spelling on disk.
TEST_F(DorInfoDetectTest, AFileAloneInAnyCaseIsTheCaller) {
  dir.Write("dorinfo1.def", FileOf(GoodLines()));
  ASSERT_TRUE(DetectDorInfoAlone(state));
  EXPECT_EQ(state.files.ExitInfo.UserName().view(), "ANN CALLER");
  EXPECT_EQ(state.files.DorInfoPort, 2);
  EXPECT_EQ(state.link.LinkSource, "DORINFO1.DEF");
  EXPECT_EQ(state.files.SystemDir, dir.path() + "/");
}

TEST_F(DorInfoDetectTest, BesideExitInfoItIsNotThisType) {
  dir.Write("DORINFO1.DEF", FileOf(GoodLines()));
  // An empty file is enough, since the detector checks only that EXITINFO.BBS exists and does not
  // read it.
  dir.Write("exitinfo.bbs", "");
  EXPECT_FALSE(DetectDorInfoAlone(state));
}

TEST_F(DorInfoDetectTest, TheCommandLinesNodeOrFileChoosesWhichOne) {
  std::vector<std::string> two = GoodLines();
  two[6] = "TWO";
  dir.Write("DORINFO1.DEF", FileOf(GoodLines()));
  dir.Write("DORINFO2.DEF", FileOf(two));
  // Both files are present, so this shows that node 2's file is tried before DORINFO1.DEF.
  state.files.CommandLineNode = 2;
  ASSERT_TRUE(DetectDorInfoAlone(state));
  EXPECT_EQ(state.files.ExitInfo.UserName().view(), "TWO CALLER");

  std::vector<std::string> three = GoodLines();
  three[6] = "THREE";
  dir.Write("DORINFO3.DEF", FileOf(three));
  // With the node back at 0, only the named path can lead to DORINFO3.DEF; node 3 then comes from
  // the digit in its name.
  state.files.CommandLineNode = 0;
  state.files.DropFilePath = dir.Path("DORINFO3.DEF");
  ASSERT_TRUE(DetectDorInfoAlone(state));
  EXPECT_EQ(state.files.ExitInfo.UserName().view(), "THREE CALLER");
  EXPECT_EQ(state.NodeNumber, 3);
}

// An empty directory must give a plain false, not a refusal that ends the program.
TEST_F(DorInfoDetectTest, NoFileIsNoDetection) { EXPECT_FALSE(DetectDorInfoAlone(state)); }

}  // namespace
}  // namespace tiva
