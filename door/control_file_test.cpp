/*
 * Feeds small control files through ReadControlFile and checks the headline, the pause, the two
 * lists and the notices that come back. The fixture writes a text to a scratch directory and reads
 * it through a test platform. Its door state lives for a whole test, so notices from several reads
 * in one test would add up in HostNotices. The cases run from the plain layout through line-end
 * rules and early ends to counts outside 0 to 50 and failed reads.
 */
#include "door/control_file.h"

#include <gtest/gtest.h>

#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace quibo {
namespace {

using tiva::DoorState;
using tiva::ProgramEnd;

class ControlFileTest : public ::testing::Test {
 protected:
  ControlFile Read(std::string_view contents) {
    dir.Write("quibo.ctl", contents);
    // The name is written in lower case and asked for in upper case, so the read also depends on a
    // lookup that ignores case.
    return ReadControlFile(state, dir.Path("QUIBO.CTL"));
  }
  int ErrorOf(std::string_view contents) {
    try {
      Read(contents);
    } catch (const ProgramEnd& end) {
      EXPECT_TRUE(end.has_fault_location) << "a run-time error, not a halt";
      return end.code;
    }
    // No error gives 0, so a test that expects a code fails when the read goes through.
    return 0;
  }

  tiva::TempDir dir;
  tiva::TestPlatform t;
  // Must stay below t: members are built in declaration order, and this one takes t.platform.
  tiva::HookedDoorState state{t.platform};
};

TEST_F(ControlFileTest, ReadsTheLayout) {
  const ControlFile ctl = Read("Head line\r\n100\r\n2\r\nfirst one\r\nfirst two\r\n1\r\nsecond\r\n\x1Atrailing");
  EXPECT_EQ(ctl.headline.view(), "Head line");
  EXPECT_EQ(ctl.char_pause, 100);
  ASSERT_EQ(ctl.first.count, 2);
  EXPECT_EQ(ctl.first.entries[1].view(), "first one");
  EXPECT_EQ(ctl.first.entries[2].view(), "first two");
  ASSERT_EQ(ctl.second.count, 1);
  EXPECT_EQ(ctl.second.entries[1].view(), "second");
  EXPECT_TRUE(state.HostNotices.empty());
}

TEST_F(ControlFileTest, LineRulesOfDosTextFiles) {
  // Empty lines before a number are skipped, but an empty message line
  // counts; Ctrl-Z ends the file.
  const ControlFile ctl = Read("A B\r\n\r\n\r\n  30  junk\r\n\r\n 2\r\n\r\nmsg\r\n1\r\nlast\x1A\r\nignored");
  EXPECT_EQ(ctl.headline.view(), "A B");
  // What follows the number on its line is dropped, so the count is the 2 further down, not
  // "junk".
  EXPECT_EQ(ctl.char_pause, 30);
  ASSERT_EQ(ctl.first.count, 2);
  EXPECT_EQ(ctl.first.entries[1].view(), "");
  EXPECT_EQ(ctl.first.entries[2].view(), "msg");
  EXPECT_EQ(ctl.second.entries[1].view(), "last");
}

TEST_F(ControlFileTest, LinuxAndMixedLineEndsReadTheSame) {
  const std::string lines[] = {"Is the SysOp in?", "40", "2", "Yes", "", "1", "No"};
  const auto joined = [&](auto end_of) {
    std::string text;
    for (std::size_t i = 0; i < std::size(lines); ++i) text += lines[i] + end_of(i);
    return text;
  };
  const ControlFile dos = Read(joined([](std::size_t) { return std::string("\r\n"); }));
  // The i % 2 text puts a bare line feed after the empty message (index 4), and the i % 3 text
  // puts CR LF there.
  const ControlFile others[] = {
      Read(joined([](std::size_t) { return std::string("\n"); })),
      Read(joined([](std::size_t i) { return std::string(i % 2 == 0 ? "\n" : "\r\n"); })),
      Read(joined([](std::size_t i) { return std::string(i % 3 == 0 ? "\n" : "\r\n"); })),
  };
  EXPECT_EQ(dos.headline.view(), "Is the SysOp in?");
  EXPECT_EQ(dos.first.count, 2);
  for (const ControlFile& other : others) {
    EXPECT_EQ(other.headline.view(), dos.headline.view());
    EXPECT_EQ(other.char_pause, dos.char_pause);
    ASSERT_EQ(other.first.count, dos.first.count);
    ASSERT_EQ(other.second.count, dos.second.count);
    EXPECT_EQ(other.first.entries[1].view(), "Yes");
    EXPECT_EQ(other.first.entries[2].view(), "");
    EXPECT_EQ(other.second.entries[1].view(), "No");
  }
}

TEST_F(ControlFileTest, AFileThatEndsEarlyGivesEmptiesAndZeros) {
  const ControlFile ctl = Read("Only a headline");
  EXPECT_EQ(ctl.headline.view(), "Only a headline");
  EXPECT_EQ(ctl.char_pause, 0);
  EXPECT_EQ(ctl.first.count, 0);
  EXPECT_EQ(ctl.second.count, 0);
  // The count follows the declared 3, not the single line present, because reads past the end
  // succeed with empty lines.
  EXPECT_EQ(Read("H\r\n50\r\n3\r\none\r\n").first.count, 3);
}

// Lines m51 to m60 must be read and dropped; otherwise "m51" would be taken as the second count
// and fail with 106.
TEST_F(ControlFileTest, CountsAbove50KeepFiftyAndStillFindTheSecondCount) {
  std::string contents = "H\r\n0\r\n60\r\n";
  for (int i = 1; i <= 60; ++i) contents.append("m").append(std::to_string(i)).append("\r\n");
  contents += "1\r\nthe second list\r\n";
  const ControlFile ctl = Read(contents);
  EXPECT_EQ(ctl.first.count, 50);
  EXPECT_EQ(ctl.first.entries[50].view(), "m50");
  ASSERT_EQ(ctl.second.count, 1);
  EXPECT_EQ(ctl.second.entries[1].view(), "the second list");
  ASSERT_EQ(state.HostNotices.size(), 1u);
  EXPECT_NE(state.HostNotices[0].find("only the first 50"), std::string::npos);
}

TEST_F(ControlFileTest, ANegativeCountReadsNoLines) {
  // With -3 the reading loop never runs, so the next line, 1, is the second list's count.
  const ControlFile ctl = Read("H\r\n0\r\n-3\r\n1\r\nsecond\r\n");
  EXPECT_EQ(ctl.first.count, 0);
  ASSERT_EQ(ctl.second.count, 1);
  EXPECT_EQ(ctl.second.entries[1].view(), "second");
  EXPECT_EQ(state.HostNotices.size(), 1u);
}

TEST_F(ControlFileTest, FailuresAreRunTimeErrors) {
  EXPECT_EQ(ErrorOf("H\r\nfast\r\n"), 106);
  // Letters joined to the digits make the number invalid, unlike "30  junk", where a blank ends
  // it.
  EXPECT_EQ(ErrorOf("H\r\n10\r\n1x\r\n"), 106);
  dir.Write("other.ctl", "");
  try {
    ReadControlFile(state, dir.Path("missing.ctl"));
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 2);
  }
}

}  // namespace
}  // namespace quibo
