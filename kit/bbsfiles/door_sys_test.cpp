#include "kit/bbsfiles/door_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiva {
namespace {

std::vector<std::string> Lines52() {
  std::vector<std::string> lines = {
      "COM2:",    "38400",    "8",        "3",  "19200", "Y",        "Y",    "Y",  "Y",   "Ann Caller", "Somewhere",
      "555-0100", "555-0101", "s3cret",   "60", "12",    "12/24/26", "1800", "30", "GR",  "24",         "Y",
      "1",        "1",        "12/31/99", "7",  "Z",     "0",        "0",    "0",  "9999"};
  while (lines.size() < 52) lines.push_back(lines.size() == 35 ? "annie" : "x");
  return lines;
}

// Every line gets the line end, the last one too; a test that wants an open last line must cut it
// off.
std::string FileOf(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

TEST(DoorSysTest, ReadsTheFieldsTheKitUsesInBothForms) {
  for (const std::size_t count : {52u, 31u}) {
    std::vector<std::string> lines = Lines52();
    lines.resize(count);
    const DoorSysParse parse = ParseDoorSys(FileOf(lines, "\r\n"));
    ASSERT_EQ(parse.problem, "") << count;
    EXPECT_FALSE(parse.caller.local);
    EXPECT_EQ(parse.caller.com, 2);
    EXPECT_EQ(parse.caller.speed, 38400u);
    EXPECT_EQ(parse.caller.node, 3);
    EXPECT_EQ(parse.caller.real_name, "Ann Caller");
    EXPECT_EQ(parse.caller.alias, count == 52 ? "annie" : "");
    EXPECT_EQ(parse.caller.security, 60);
    EXPECT_EQ(parse.caller.minutes_left, 30);
    EXPECT_TRUE(parse.caller.ansi);
  }
}

TEST(DoorSysTest, LooseFieldsAreNoReasonToRefuse) {
  std::vector<std::string> lines = Lines52();
  lines[0] = "COM0:";
  lines[11] = "(___) ___-____";  // a placeholder phone
  lines[16] = "7:15";            // a 12-hour time without AM/PM
  // "NG" is neither "GR" nor "RIP", which turns ANSI off without being a problem.
  lines[19] = "NG";
  lines[20] = "lots";  // a page length that is not a number
  const DoorSysParse parse = ParseDoorSys(FileOf(lines, "\n"));
  ASSERT_EQ(parse.problem, "");
  EXPECT_TRUE(parse.caller.local);
  EXPECT_FALSE(parse.caller.ansi);
}

TEST(DoorSysTest, AMalformedFileSaysWhatIsWrong) {
  struct Case {
    std::size_t line;  // from 1; 0 cuts the file to 30 lines
    const char* value;
    const char* problem_part;
  };
  // Each value breaks one rule: node 0 is below the lowest node of 1, and -1 minutes is below 0.
  // The expected text also pins the line number in the message.
  const Case cases[] = {
      {0, "", "30 lines, fewer than the 31"},
      {1, "COMX:", "port line 1"},
      {1, "LPT1:", "port line 1"},
      {2, "fast", "speed line 2"},
      {4, "0", "node line 4"},
      {15, "high", "security level line 15"},
      {19, "-1", "minutes remaining line 19"},
      {10, " ", "names no caller"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines52();
    if (c.line == 0) {
      lines.resize(30);
    } else {
      lines[c.line - 1] = c.value;
    }
    if (c.line == 10) lines[35] = "";
    const DoorSysParse parse = ParseDoorSys(FileOf(lines, "\r\n"));
    EXPECT_NE(parse.problem.find(c.problem_part), std::string::npos) << c.line << ": " << parse.problem;
  }
}

TEST(DoorSysTest, OnlyTheTimeLinesChangeOnWriteBack) {
  for (const std::string_view end : {"\r\n", "\n"}) {
    std::vector<std::string> lines = Lines52();
    const std::string written = DoorSysWithTimeLeft(FileOf(lines, end), 7);
    // 7 minutes are 420 seconds. The expected file is built from the same list, so a change to any
    // other byte fails the comparison.
    lines[17] = "420";
    lines[18] = "7";
    EXPECT_EQ(written, FileOf(lines, end)) << end.size();
  }
  EXPECT_EQ(DoorSysWithTimeLeft("a\r\nb\r\n", 5), "");
  // A last line without its line end stays without one.
  std::vector<std::string> lines = Lines52();
  lines.resize(19);
  std::string file = FileOf(lines, "\r\n");
  file.resize(file.size() - 2);
  EXPECT_TRUE(DoorSysWithTimeLeft(file, 3).ends_with("\r\n180\r\n3"));
}

}  // namespace
}  // namespace tiva
