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

Reply ReplyTo(const std::vector<const char*>& argv) {
  const std::optional<std::string> reply = CommandLineReply(argv);
  if (!reply) return Reply::kRunTheDoor;
  if (*reply == "quibo " + std::string(kVersion) + "\n") return Reply::kVersion;
  if (reply->starts_with("Usage: quibo ")) return Reply::kHelp;
  return Reply::kSomethingElse;
}

std::string HelpText() { return CommandLineReply(std::vector<const char*>{"quibo", "--help"}).value_or(""); }

TEST(CommandLineTest, OnlyVersionAndHelpAreAnswered) {
  struct Case {
    std::vector<const char*> argv;
    Reply expected;
  };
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
    for (const char* argument : c.argv) shown.append(" [").append(argument).append("]");
    EXPECT_EQ(ReplyTo(c.argv), c.expected) << "argv:" << shown;
  }
}

TEST(CommandLineTest, TheVersionComesFromTheBuild) {
  EXPECT_THAT(std::string(kVersion), ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
}

TEST(CommandLineTest, HelpPointsAtTheInstalledReadme) {
  ASSERT_THAT(std::string(kDocumentationDirectory), ::testing::StartsWith("/"));
  EXPECT_THAT(HelpText(), ::testing::HasSubstr("\n  " + std::string(kDocumentationDirectory) + "/README.md\n"));
}

TEST(CommandLineTest, HelpFitsAnEightyColumnTerminal) {
  std::istringstream lines(HelpText());
  for (std::string line; std::getline(lines, line);) {
    if (line.find(kDocumentationDirectory) != std::string::npos) continue;  // as long as the prefix
    EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
}  // namespace quibo
