/*
 * Checks the two pure steps of DOOR32.SYS handling, ParseDoor32Sys and LinkForDoor32, without
 * files or open descriptors. The parser tests start from GoodLines, change single lines, join them
 * with FileOf and look at the caller or the problem text. The link test passes descriptor kinds in
 * directly, so it can cover closed handles and sockets that do not exist.
 */
#include "kit/bbsfiles/door32_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiva {
namespace {

// The line end follows the last line too, so eleven entries give eleven terminated lines.
std::string FileOf(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

std::vector<std::string> GoodLines() {
  return {"2", "7", "115200", "Some BBS 1.0", "12", "Ann Caller", "annie", "100", "45", "1", "3"};
}

TEST(Door32SysTest, ReadsEveryFieldTheKitUsesWithEitherLineEnd) {
  for (const std::string_view end : {"\r\n", "\n"}) {
    const Door32Parse parse = ParseDoor32Sys(FileOf(GoodLines(), end));
    ASSERT_EQ(parse.problem, "") << end.size();
    EXPECT_EQ(parse.file.comm_type, door32_comm::kTelnet);
    EXPECT_EQ(parse.file.handle, 7);
    EXPECT_EQ(parse.file.caller.speed, 115200u);
    EXPECT_EQ(parse.file.caller.real_name, "Ann Caller");
    EXPECT_EQ(parse.file.caller.alias, "annie");
    EXPECT_EQ(parse.file.caller.security, 100);
    EXPECT_EQ(parse.file.caller.minutes_left, 45);
    EXPECT_TRUE(parse.file.caller.ansi);
    EXPECT_FALSE(parse.file.caller.avatar);
    EXPECT_EQ(parse.file.caller.node, 3);
  }
}

TEST(Door32SysTest, EmulationGivesTheGraphicsFlags) {
  struct Case {
    const char* code;
    bool ansi;
    bool avatar;
  };
  const Case cases[] = {
      {"0", false, false}, {"1", true, false}, {"2", false, true}, {"3", true, false}, {"4", true, true}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[9] = c.code;
    const Door32Parse parse = ParseDoor32Sys(FileOf(lines, "\r\n"));
    ASSERT_EQ(parse.problem, "") << c.code;
    EXPECT_EQ(parse.file.caller.ansi, c.ansi) << c.code;
    EXPECT_EQ(parse.file.caller.avatar, c.avatar) << c.code;
  }
}

TEST(Door32SysTest, LooseFieldsTheKitDoesNotUseAreAccepted) {
  std::vector<std::string> lines = GoodLines();
  lines[3] = "";         // no BBS name
  lines[4] = "unknown";  // no record number
  lines[6] = "";         // no alias: the real name stands in
  lines[7] = "99999";    // more security than 16 bits hold
  lines.push_back("extra line");
  const Door32Parse parse = ParseDoor32Sys(FileOf(lines, "\n"));
  ASSERT_EQ(parse.problem, "");
  // 99999 is above 65535, the most 16 bits hold, so it is capped and not cut to its low bits,
  // which would give 34463.
  EXPECT_EQ(parse.file.caller.security, 0xFFFF);
  EXPECT_EQ(parse.file.caller.alias, "");
  EXPECT_EQ(parse.file.caller.real_name, "Ann Caller");
}

// Each case spoils one line of a good file, so the problem must come from that line. The bounds
// are tried just outside their ranges: handle -2 under -1, comm type 3 over 2, and node 0 and 256
// around 1 to 255.
TEST(Door32SysTest, AMalformedFileSaysWhatIsWrong) {
  struct Case {
    std::size_t line;  // from 1; 0 cuts the file short instead
    const char* value;
    const char* problem_part;
  };
  const Case cases[] = {
      {0, "", "fewer than the 11"},      {1, "3", "comm type line 1"},    {1, "x", "comm type line 1"},
      {2, "five", "comm handle line 2"}, {2, "-2", "comm handle line 2"}, {3, "fast", "speed line 3"},
      {8, "", "security level line 8"},  {9, "-5", "time left line 9"},   {10, "9", "emulation line 10"},
      {11, "0", "node line 11"},         {11, "256", "node line 11"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = GoodLines();
    if (c.line == 0) {
      // Ten lines are one fewer than the format needs.
      lines.resize(10);
    } else {
      lines[c.line - 1] = c.value;
    }
    const Door32Parse parse = ParseDoor32Sys(FileOf(lines, "\r\n"));
    // Only a part of the message is searched for, the field and its line, so the rest of the
    // wording may change.
    EXPECT_NE(parse.problem.find(c.problem_part), std::string::npos) << c.line << ": " << parse.problem;
  }
}

TEST(Door32SysTest, AFileWithoutAnyNameIsRefused) {
  std::vector<std::string> lines = GoodLines();
  // A name of blanks alone has to count as empty; otherwise it would pass as the real name.
  lines[5] = "  ";
  lines[6] = "";
  EXPECT_NE(ParseDoor32Sys(FileOf(lines, "\n")).problem.find("names no caller"), std::string::npos);
}

TEST(Door32SysTest, TheCommTypeAndHandleChooseTheLink) {
  using K = DescriptorKind;
  struct Case {
    int comm;
    std::int32_t handle;
    K kind;
    bool telnet;
    bool local;
    const char* setting;
    bool problem;
  };
  // The kind decides as much as the comm type. Type 0 with handle 5 is a link when 5 is a socket
  // and local when it is closed, while type 2 falls back to stdio for anything but a socket. The
  // telnet flag changes socket links and leaves serial ones as they are.
  const Case cases[] = {
      {0, 0, K::kOther, false, true, "", false},               // truly local
      {0, 5, K::kSocket, false, false, "bridge:fd:5", false},  // type 0 with the live socket
      {0, 5, K::kSocket, true, false, "telnet:fd:5", false},
      {0, 5, K::kClosed, false, true, "", false},              // a stale number
      {0, 1, K::kSocket, false, true, "", false},              // standard streams are not taken
      {1, 4, K::kOther, false, false, "fd:4", false},          // serial descriptor
      {1, 4, K::kOther, true, false, "fd:4", false},           // never Telnet
      {1, 4, K::kClosed, false, false, "fd:4", true},          // not open
      {2, 6, K::kSocket, false, false, "bridge:fd:6", false},  // bytes raw by default
      {2, 6, K::kSocket, true, false, "telnet:fd:6", false},
      {2, -1, K::kClosed, false, false, "stdio", false},  // a pseudo-terminal
      {2, 9, K::kOther, false, false, "stdio", false},
  };
  for (const Case& c : cases) {
    const Door32Link link = LinkForDoor32(c.comm, c.handle, c.kind, c.telnet);
    const std::string where = std::to_string(c.comm) + "/" + std::to_string(c.handle);
    EXPECT_EQ(link.local, c.local) << where;
    // For a local caller the setting has no meaning, so it is compared only for the others. A
    // closed serial handle still gets its "fd:4" beside the problem.
    if (!c.local) {
      EXPECT_EQ(link.setting, c.setting) << where;
    }
    EXPECT_EQ(!link.problem.empty(), c.problem) << where;
  }
}

}  // namespace
}  // namespace tiva
