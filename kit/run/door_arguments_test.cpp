#include "kit/run/door_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiva {
namespace {

TEST(DoorArgumentsTest, TheBbsArgumentsAreTaken) {
  struct Case {
    std::vector<const char*> argv;
    const char* drop_file;
    int node;
    const char* link;
  };
  // An empty string or a 0 expects that argument to be unnamed; 255 is the top of the node range.
  const Case kCases[] = {
      {{"quibo"}, "", 0, ""},
      {{"quibo", "-D", "/bbs/node1/door32.sys"}, "/bbs/node1/door32.sys", 0, ""},
      {{"quibo", "--dropfile", "DOOR.SYS", "-N", "3"}, "DOOR.SYS", 3, ""},
      {{"quibo", "--dropfile=x y/DOOR.SYS", "--node=255"}, "x y/DOOR.SYS", 255, ""},
      {{"quibo", "--link", "fd:5", "--node", "1"}, "", 1, "fd:5"},
      {{"quibo", "--link=tcp:127.0.0.1:4000"}, "", 0, "tcp:127.0.0.1:4000"},
      {{"quibo", "-D", "a", "-D", "b"}, "b", 0, ""},  // the last one counts
  };
  for (const Case& c : kCases) {
    const ParsedDoorArguments parsed = ParseDoorArguments(c.argv);
    // A failure prints the argument count, program name included, as a hint to the row.
    EXPECT_EQ(parsed.problem, "") << c.argv.size();
    EXPECT_EQ(parsed.arguments.drop_file, c.drop_file);
    EXPECT_EQ(parsed.arguments.node, c.node);
    EXPECT_EQ(parsed.arguments.link, c.link);
  }
}

TEST(DoorArgumentsTest, WordsTheKitDoesNotKnowAreKeptAsIgnoredAndTheRestTaken) {
  const std::vector<const char*> argv{"quibo", "5", "-D", "DOOR.SYS", "{node}", "", "-h", "--links", "fd:3"};
  const ParsedDoorArguments parsed = ParseDoorArguments(argv);
  EXPECT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.arguments.drop_file, "DOOR.SYS");
  EXPECT_EQ(parsed.arguments.ignored, (std::vector<std::string>{"5", "{node}", "", "-h", "--links", "fd:3"}));
}

TEST(DoorArgumentsTest, AKitOptionThatIsMalformedIsAProblemThatNamesIt) {
  struct Case {
    std::vector<const char*> argv;
    const char* problem;
  };
  const Case kCases[] = {
      {{"quibo", "-D"}, "-D wants a value"},
      {{"quibo", "--dropfile="}, "--dropfile wants a value"},
      {{"quibo", "-N", "0"}, "-N wants a node number from 1 to 255"},
      {{"quibo", "--node", "256"}, "--node wants a node number from 1 to 255"},
      {{"quibo", "-N", "x"}, "-N wants a node number from 1 to 255"},
      {{"quibo", "-N=3"}, "-N=3: write -N 3 instead"},
      {{"quibo", "--link"}, "--link wants a value"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ParseDoorArguments(c.argv).problem, c.problem) << c.problem;
  EXPECT_EQ(
      DoorUsageLine("quibo", "unknown argument x", " | --help | --version"),
      "quibo: unknown argument x\nUsage: quibo [-D PATH] [-N NODE] [--link LINK] [--check] | --help | --version\n");
}

}  // namespace
}  // namespace tiva
