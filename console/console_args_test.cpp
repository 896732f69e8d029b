/*
 * Runs the command-line parser over a table of argument lists, comparing all five fields of each
 * result, then looks in the usage text for the phrases a sysop needs. Error messages are compared
 * whole, so rewording one in the parser means changing the table too.
 */
#include "console/console_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiva::console {
namespace {

TEST(ConsoleArgsTest, ReadsTheCommandLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string video, keys;
    bool help, version;
    std::string error;
  };
  // Values read before an error stay filled in: `--video v --keys` gives video "v" beside "--keys
  // needs a value". With `-h --bogus` the unknown argument leaves no error, because help wins.
  const Case cases[] = {
      {{"--video", "n1.video", "--keys", "n1.keys"}, "n1.video", "n1.keys", false, false, ""},
      {{"--keys=k", "--video=v"}, "v", "k", false, false, ""},
      {{"--video", "v"}, "v", "", false, false, "both --video FILE and --keys FIFO are needed"},
      {{}, "", "", false, false, "both --video FILE and --keys FIFO are needed"},
      {{"--video", "v", "--keys"}, "v", "", false, false, "--keys needs a value"},
      {{"--video", "v", "--keys", "k", "extra"}, "v", "k", false, false, "unknown argument \"extra\""},
      {{"--node", "1"}, "", "", false, false, "unknown argument \"--node\""},
      {{"--help"}, "", "", true, false, ""},
      {{"-h", "--bogus"}, "", "", true, false, ""},
      {{"--version"}, "", "", false, true, ""},
  };
  for (const Case& c : cases) {
    std::string line;
    // The joined arguments tell which row failed; the row without arguments shows as an empty
    // line.
    for (const std::string_view arg : c.args) line += std::string(arg) + " ";
    const ConsoleArgs parsed = ParseConsoleArgs(c.args);
    EXPECT_EQ(c.video, parsed.video) << line;
    EXPECT_EQ(c.keys, parsed.keys) << line;
    EXPECT_EQ(c.help, parsed.help) << line;
    EXPECT_EQ(c.version, parsed.version) << line;
    EXPECT_EQ(c.error, parsed.error) << line;
  }
}

TEST(ConsoleArgsTest, UsageNamesBothFilesAndTheDetachKey) {
  const std::string usage = ConsoleUsage();
  for (const char* needed : {"--video FILE", "--keys FIFO", "Ctrl-] detaches", "TIVA_VIDEO", "TIVA_LOCAL_KEYS"}) {
    EXPECT_NE(std::string::npos, usage.find(needed)) << needed;
  }
}

}  // namespace
}  // namespace tiva::console
