/*
 * Checks the two sides of the command line: CommandLineReply, which answers a person, and
 * ParseDoorArguments, which takes what a BBS passes. Replies are first reduced to a Reply value,
 * so a table can pair each argv with one outcome. Further tests look at the build's version and
 * documentation path, the width of the help text, and the wording of each problem. An argument
 * such as "-h" appears in both halves: it gets no reply from the first function and a problem from
 * the second.
 */
#include "door/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "door/build_info.h"

namespace quibo {
namespace {

enum class Reply { kRunTheDoor, kVersion, kHelp, kSomethingElse };

// The version text must match exactly, newline included, while help is recognised by its opening
// words alone, so its wording can change freely. Any other text becomes kSomethingElse, which no
// case expects.
Reply ReplyTo(const std::vector<const char*>& argv) {
  const std::optional<std::string> reply = CommandLineReply(argv);
  if (!reply) return Reply::kRunTheDoor;
  if (*reply == "quibo " + std::string(kVersion) + "\n") return Reply::kVersion;
  if (reply->starts_with("Usage: quibo ")) return Reply::kHelp;
  return Reply::kSomethingElse;
}

// A missing reply becomes an empty string instead of an exception from value().
std::string HelpText() { return CommandLineReply(std::vector<const char*>{"quibo", "--help"}).value_or(""); }

TEST(CommandLineTest, OnlyVersionAndHelpAreAnswered) {
  struct Case {
    std::vector<const char*> argv;
    Reply expected;
  };
  // When both options are given, the earlier one wins. The argv without any elements checks that
  // the skipped program name is not taken for granted.
  const Case kCases[] = {
      {{}, Reply::kRunTheDoor},
      {{"quibo"}, Reply::kRunTheDoor},
      {{"quibo", "--version"}, Reply::kVersion},
      {{"quibo", "--help"}, Reply::kHelp},
      {{"quibo", "extra", "--help"}, Reply::kHelp},
      {{"quibo", "--help", "--version"}, Reply::kHelp},
      {{"quibo", "--version", "--help"}, Reply::kVersion},
      {{"--help"}, Reply::kRunTheDoor},  // the program name is not an argument
      {{"quibo", "-h"}, Reply::kRunTheDoor},
      {{"quibo", "--Version"}, Reply::kRunTheDoor},
      {{"quibo", "--versions"}, Reply::kRunTheDoor},
      {{"quibo", "help"}, Reply::kRunTheDoor},
      {{"quibo", ""}, Reply::kRunTheDoor},
  };
  for (const Case& c : kCases) {
    std::string shown;
    // The brackets make an empty argument visible in a failure message, as " []".
    for (const char* argument : c.argv) shown.append(" [").append(argument).append("]");
    EXPECT_EQ(ReplyTo(c.argv), c.expected) << "argv:" << shown;
  }
}

TEST(CommandLineTest, TheVersionComesFromTheBuild) {
  // MatchesRegex has to match the whole string, so a suffix after the third number fails.
  EXPECT_THAT(std::string(kVersion), ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
}

TEST(CommandLineTest, HelpPointsAtTheInstalledReadme) {
  ASSERT_THAT(std::string(kDocumentationDirectory), ::testing::StartsWith("/"));
  EXPECT_THAT(HelpText(), ::testing::HasSubstr("\n  " + std::string(kDocumentationDirectory) + "/README.md\n"));
}

TEST(CommandLineTest, HelpFitsAnEightyColumnTerminal) {
  std::istringstream lines(HelpText());
  for (std::string line; std::getline(lines, line);) {
    // The path's length depends on where the build installs, so its line is exempt from the limit.
    if (line.find(kDocumentationDirectory) != std::string::npos) continue;  // as long as the prefix
    EXPECT_LE(line.size(), 79u) << line;
  }
}

TEST(CommandLineTest, TheBbsArgumentsAreTaken) {
  struct Case {
    std::vector<const char*> argv;
    const char* drop_file;
    int node;
    const char* link;
  };
  // Long options take their value after "=" or as the next argument, the short ones here as the
  // next argument. A node of 0 is what comes back when none was given; it lies outside the valid
  // range of 1 to 255.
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
    const ParsedArguments parsed = ParseDoorArguments(c.argv);
    EXPECT_EQ(parsed.problem, "") << c.argv.size();
    EXPECT_EQ(parsed.arguments.drop_file, c.drop_file);
    EXPECT_EQ(parsed.arguments.node, c.node);
    EXPECT_EQ(parsed.arguments.link, c.link);
  }
}

TEST(CommandLineTest, AnythingElseIsAProblemThatNamesIt) {
  struct Case {
    std::vector<const char*> argv;
    const char* problem;
  };
  // A problem names the option as it was typed, so "-N" and "--node" give different texts for the
  // same mistake. "-N=3" is unknown as a whole, since only the long form accepts "=", and an empty
  // argument leaves the message ending in a space.
  const Case kCases[] = {
      {{"quibo", "extra"}, "unknown argument extra"},
      {{"quibo", "-h"}, "unknown argument -h"},
      {{"quibo", ""}, "unknown argument "},
      {{"quibo", "-D"}, "-D wants a value"},
      {{"quibo", "--dropfile="}, "--dropfile wants a value"},
      {{"quibo", "-N", "0"}, "-N wants a node number from 1 to 255"},
      {{"quibo", "--node", "256"}, "--node wants a node number from 1 to 255"},
      {{"quibo", "-N", "x"}, "-N wants a node number from 1 to 255"},
      {{"quibo", "-N=3"}, "unknown argument -N=3"},
      {{"quibo", "--link"}, "--link wants a value"},
      {{"quibo", "--links", "fd:3"}, "unknown argument --links"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ParseDoorArguments(c.argv).problem, c.problem) << c.problem;
  EXPECT_THAT(UsageLine("unknown argument x"), ::testing::StartsWith("quibo: unknown argument x\nUsage: quibo "));
}

}  // namespace
}  // namespace quibo
