#include "tools/sample_system_args.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tiva {
namespace {

// Lets a test write the arguments as a braced list, which becomes the vector the parser takes. The
// words are views, so the text behind them must live until the call returns.
SampleSystemArgs Parse(std::initializer_list<std::string_view> args) { return ParseSampleSystemArgs(args); }

TEST(SampleSystemArgsTest, DefaultsWithOnlyADirectory) {
  const SampleSystemArgs a = Parse({"out"});
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.directory, "out");
  EXPECT_FALSE(a.options.remote);
  EXPECT_TRUE(a.options.multi_node);
  // The default length equals the size of the record, so a drop file made without
  // --exitinfo-length is neither cut nor extended.
  EXPECT_EQ(a.options.exitinfo_length, kExitInfoSize);
  EXPECT_EQ(a.options.config_version, 0x0200);
}

// All the switches go into one call, so a switch that took too many or too few words would shift
// those behind it and spoil later fields too. The directory stands last here and first in other
// tests, since its place among the options is free.
TEST(SampleSystemArgsTest, EveryOptionReachesItsField) {
  const SampleSystemArgs a = Parse({"--remote",
                                    "--speed",
                                    "2400",
                                    "--name",
                                    "A B",
                                    "--city",
                                    "Here",
                                    "--no-ansi",
                                    "--avatar",
                                    "--security",
                                    "5",
                                    "--minutes",
                                    "7",
                                    "--minutes-used",
                                    "8",
                                    "--status-page",
                                    "3",
                                    "--exitinfo-length",
                                    "100",
                                    "--port",
                                    "COM3",
                                    "--single-node",
                                    "--config-version",
                                    "0x1FF",
                                    "--no-config",
                                    "--no-modem",
                                    "--no-log-file",
                                    "--speed-suffix",
                                    "V42",
                                    "--headline",
                                    "H",
                                    "--pause",
                                    "30",
                                    "--first",
                                    "a|b|c",
                                    "--second",
                                    "x",
                                    "--no-ctl",
                                    "dir"});
  // ASSERT ends the test here on a parse error, so a refused list shows its message instead of a
  // row of wrong fields.
  ASSERT_EQ(a.error, "");
  const SampleSystemOptions& o = a.options;
  EXPECT_EQ(a.directory, "dir");
  EXPECT_TRUE(o.remote);
  EXPECT_EQ(o.speed, 2400);
  EXPECT_EQ(o.user_name, "A B");
  EXPECT_EQ(o.user_city, "Here");
  EXPECT_FALSE(o.ansi);
  EXPECT_TRUE(o.avatar);
  EXPECT_EQ(o.security, 5);
  EXPECT_EQ(o.minutes_left, 7);
  EXPECT_EQ(o.minutes_used, 8);
  EXPECT_EQ(o.status_page, 3);
  EXPECT_EQ(o.exitinfo_length, 100u);
  EXPECT_EQ(o.com_port, "COM3");
  EXPECT_FALSE(o.multi_node);
  // Hexadecimal is accepted with an 0x prefix: 0x1FF is 256 + 240 + 15 = 511.
  EXPECT_EQ(o.config_version, 511);
  EXPECT_FALSE(o.write_config);
  EXPECT_FALSE(o.write_modem);
  EXPECT_FALSE(o.log_file);
  EXPECT_EQ(o.speed_suffix, "V42");
  EXPECT_EQ(o.headline, "H");
  EXPECT_EQ(o.pause_ms, 30);
  EXPECT_EQ(o.first_list, (std::vector<std::string>{"a", "b", "c"}));
  // A text without a bar is a list of one entry.
  EXPECT_EQ(o.second_list, (std::vector<std::string>{"x"}));
  EXPECT_FALSE(o.write_control_file);
}

TEST(SampleSystemArgsTest, NodeFileOptionsReachTheirFields) {
  const SampleSystemArgs defaults = Parse({"d"});
  EXPECT_TRUE(defaults.options.write_user_on);
  EXPECT_TRUE(defaults.options.caller_on_line);
  EXPECT_EQ(defaults.options.node, 1);
  EXPECT_EQ(defaults.options.user_on_nodes, 1);
  EXPECT_FALSE(defaults.options.write_limits);

  // The second entry mixes notations: 0x32 is 3 * 16 + 2 = 50, while 90 and 0 are decimal. Its
  // limit of 0 is a valid value, not a missing one.
  const SampleSystemArgs a = Parse({"d", "--node", "3", "--useron-nodes", "6", "--useron-without-caller", "--no-useron",
                                    "--limits", "10:30:100,0x32:90:0"});
  ASSERT_EQ(a.error, "");
  const SampleSystemOptions& o = a.options;
  EXPECT_EQ(o.node, 3);
  EXPECT_EQ(o.user_on_nodes, 6);
  EXPECT_FALSE(o.caller_on_line);
  // Turning the file off does not reset the settings that describe it: the node numbers given in
  // the same call are still stored above.
  EXPECT_FALSE(o.write_user_on);
  // No switch of its own sets write_limits; giving --limits does.
  EXPECT_TRUE(o.write_limits);
  ASSERT_EQ(o.limits.size(), 2u);
  EXPECT_EQ(o.limits[0].security, 10);
  EXPECT_EQ(o.limits[0].minutes, 30);
  EXPECT_EQ(o.limits[0].limit, 100);
  EXPECT_EQ(o.limits[1].security, 50);
  EXPECT_EQ(o.limits[1].minutes, 90);
  EXPECT_EQ(o.limits[1].limit, 0);
}

TEST(SampleSystemArgsTest, LimitListsAreLevelMinutesLimitEntries) {
  struct Case {
    std::string_view text;
    bool ok;
    std::size_t entries;
  };
  // An empty text is a valid list of no entries, but a comma at either end is refused because it
  // leaves an empty entry. Numbers run up to 65535, the largest 16-bit value, so 65536 is the
  // first one refused. Nothing is trimmed: the blank after "1:2:3 " makes the entry invalid.
  constexpr Case kCases[] = {
      {"", true, 0},
      {"1:2:3", true, 1},
      {"1:2:3,4:5:6,7:8:9", true, 3},
      {"65535:65535:65535", true, 1},
      {"1:2", false, 0},
      {"1:2:3:4", false, 0},
      {"1:2:3,", false, 0},
      {",1:2:3", false, 0},
      {"65536:1:1", false, 0},
      {"-1:1:1", false, 0},
      {"a:b:c", false, 0},
      {"1::3", false, 0},
      {"1:2:3 ", false, 0},
  };
  for (const Case& c : kCases) {
    const SampleSystemArgs a = Parse({"d", "--limits", c.text});
    // Both directions are checked at once: a good list must leave the error empty and a bad one
    // must fill it.
    EXPECT_EQ(a.error.empty(), c.ok) << c.text << ": " << a.error;
    if (c.ok) {
      EXPECT_EQ(a.options.limits.size(), c.entries) << c.text;
    } else {
      EXPECT_TRUE(a.error.starts_with("--limits: ")) << a.error;
    }
  }
}

TEST(SampleSystemArgsTest, NodeFileAndPagingOptionsReachTheirFields) {
  const SampleSystemArgs a =
      Parse({"d", "--single-node", "--multi-node", "--node-files-dir", "--paging-hours", "08:00-22:00", "--page-stat",
             " 3", "--node-message", "2:Hello\r\n", "--node-message", "12:a:b", "--command-codes"});
  ASSERT_EQ(a.error, "");
  const SampleSystemOptions& o = a.options;
  EXPECT_TRUE(o.multi_node) << "the later of the two wins";
  EXPECT_TRUE(o.node_files_dir);
  EXPECT_EQ(o.paging_start, "08:00");
  EXPECT_EQ(o.paging_end, "22:00");
  // The leading blank survives, as the text is stored just as given.
  EXPECT_EQ(o.page_stat, std::optional<std::string>(" 3"));
  ASSERT_EQ(o.node_messages.size(), 2u);
  EXPECT_EQ(o.node_messages[0].node, 2);
  // Line ends are the caller's business: the CR LF is part of the argument and is kept in the
  // message.
  EXPECT_EQ(o.node_messages[0].text, "Hello\r\n");
  EXPECT_EQ(o.node_messages[1].node, 12);
  EXPECT_EQ(o.node_messages[1].text, "a:b") << "only the first colon parts the node from the text";
  EXPECT_TRUE(o.command_codes);
}

TEST(SampleSystemArgsTest, NodeFileAndPagingDefaultsAreTheOldSystem) {
  const SampleSystemOptions o = Parse({"d"}).options;
  EXPECT_FALSE(o.node_files_dir);
  EXPECT_EQ(o.paging_start, "00:00");
  EXPECT_EQ(o.paging_end, "23:59");
  // This asks whether the optional holds a value. Without --page-stat there is none, which differs
  // from holding an empty text.
  EXPECT_FALSE(o.page_stat);
  EXPECT_TRUE(o.node_messages.empty());
  EXPECT_FALSE(o.command_codes);
}

TEST(SampleSystemArgsTest, SysopKeyAndPromptOptionsReachTheirFields) {
  const SampleSystemOptions defaults = Parse({"d"}).options;
  // The loop covers the whole array, so no key has a text until one is given.
  for (const std::string& text : defaults.function_keys) EXPECT_EQ(text, "");
  EXPECT_FALSE(defaults.shell_through_hook);
  EXPECT_TRUE(defaults.prompts.empty());

  // Key numbers count from 1 but the array from 0, so key 10 lands in function_keys[9]. Prompts
  // are kept in a map under their own number, so 72 stays 72. "473:" has nothing behind the colon
  // and is still accepted.
  const SampleSystemArgs a =
      Parse({"d", "--function-key", "1:#BULLET", "--function-key", "10: *C /C DIR ", "--function-key",
             "4:C:\\BIN\\X.EXE *N", "--function-key", "1:?later", "--shell-through-hook", "--prompt", "72:Out we go",
             "--prompt", "473:", "--prompt", "1000:a:b"});
  ASSERT_EQ(a.error, "");
  const SampleSystemOptions& o = a.options;
  EXPECT_EQ(o.function_keys[0], "?later") << "the later of the two wins";
  EXPECT_EQ(o.function_keys[3], "C:\\BIN\\X.EXE *N") << "only the first colon parts the key from the text";
  EXPECT_EQ(o.function_keys[9], " *C /C DIR ") << "blanks are kept for the door to trim";
  EXPECT_EQ(o.function_keys[1], "");
  EXPECT_TRUE(o.shell_through_hook);
  // Comparing the whole map also proves that no other prompt slipped in, and that 473 is present
  // with an empty text rather than absent.
  EXPECT_EQ(o.prompts, (std::map<std::uint16_t, std::string>{{72, "Out we go"}, {473, ""}, {1000, "a:b"}}));
}

TEST(SampleSystemArgsTest, FunctionKeyAndPromptTextsHaveTheirRecordsLimits) {
  struct Case {
    std::string_view option;
    std::string text;
    std::string_view error_start;  // empty: accepted
  };
  // Each limit is tried on both sides: 60 characters pass and 61 fail for a key, 255 pass and 256
  // fail for a prompt. The number before the colon does not count towards the length. Key 11 and
  // prompt 1001 are the first numbers above their ranges, and 0 is below both.
  const Case kCases[] = {
      {"--function-key", "10:" + std::string(60, 'x'), ""},
      {"--function-key", "1:" + std::string(61, 'x'), "--function-key: the text of key 1 is longer than 60"},
      {"--function-key", "0:x", "--function-key: not N:TEXT with a key from 1 to 10"},
      {"--function-key", "11:x", "--function-key: not N:TEXT"},
      {"--function-key", "x", "--function-key: not N:TEXT"},
      {"--function-key", ":x", "--function-key: not N:TEXT"},
      {"--prompt", "1:" + std::string(255, 'x'), ""},
      {"--prompt", "2:" + std::string(256, 'x'), "--prompt: the text of prompt 2 is longer than 255"},
      {"--prompt", "0:x", "--prompt: not N:TEXT with a prompt from 1 to 1000"},
      {"--prompt", "1001:x", "--prompt: not N:TEXT"},
      {"--prompt", "72", "--prompt: not N:TEXT"},
  };
  for (const Case& c : kCases) {
    const SampleSystemArgs a = Parse({"d", c.option, c.text});
    // Accepted cases need their own branch, because starts_with is true of any string when the
    // prefix is empty and would let an unexpected error pass.
    if (c.error_start.empty()) {
      EXPECT_EQ(a.error, "") << c.option << " " << c.text;
    } else {
      EXPECT_TRUE(a.error.starts_with(c.error_start)) << c.option << " " << c.text << ": " << a.error;
    }
  }
  // The option is the last word here, so there is nothing left to take as its value.
  EXPECT_TRUE(Parse({"d", "--function-key"}).error.starts_with("--function-key needs a value"));
  EXPECT_TRUE(Parse({"d", "--prompt"}).error.starts_with("--prompt needs a value"));
}

TEST(SampleSystemArgsTest, PagingHoursSplitAtTheDash) {
  struct Case {
    std::string_view text, start, end;
  };
  // The parser only splits and does not compare the two times: a span over midnight and one with
  // equal ends are both accepted. A lone dash gives two empty texts.
  constexpr Case kCases[] = {{"22:00-06:00", "22:00", "06:00"}, {"-", "", ""}, {"12:00-12:00", "12:00", "12:00"}};
  for (const Case& c : kCases) {
    const SampleSystemArgs a = Parse({"d", "--paging-hours", c.text});
    ASSERT_EQ(a.error, "") << c.text;
    EXPECT_EQ(a.options.paging_start, c.start) << c.text;
    EXPECT_EQ(a.options.paging_end, c.end) << c.text;
  }
}

TEST(SampleSystemArgsTest, ListsSplitAtBars) {
  struct Case {
    std::string_view text;
    std::vector<std::string> entries;
  };
  // An empty text means no entries, not one empty entry. Once there is a bar, empty pieces count:
  // "a||b" has three entries and "a|" has two.
  const Case cases[] = {{"", {}}, {"one", {"one"}}, {"a||b", {"a", "", "b"}}, {"a|", {"a", ""}}};
  for (const Case& c : cases) {
    EXPECT_EQ(Parse({"d", "--first", c.text}).options.first_list, c.entries) << c.text;
  }
}

TEST(SampleSystemArgsTest, MistakesAreReported) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error_start;
  };
  // Values out of range get the same "not a number" message as words, as 70000 for --speed and 11
  // for --status-page show. Paging times have a length limit on each side of the dash: "08:00" has
  // five characters and fits, while "008:00" and "22:000" have six and are refused. Node numbers
  // run from 1 to 255, so 0 and 256 are the nearest refusals.
  const Case cases[] = {
      {{}, "no directory"},
      {{"a", "b"}, "more than one directory"},
      {{"d", "--speed"}, "--speed needs a value"},
      {{"d", "--speed", "fast"}, "--speed: not a number"},
      {{"d", "--speed", "70000"}, "--speed: not a number"},
      {{"d", "--status-page", "11"}, "--status-page: not a number"},
      {{"d", "--minutes", "-1"}, "--minutes: not a number"},
      {{"d", "--frobnicate"}, "unknown option --frobnicate"},
      {{"d", "--paging-hours", "08:00"}, "--paging-hours: not START-END"},
      {{"d", "--paging-hours", "008:00-22:00"}, "--paging-hours: not START-END"},
      {{"d", "--paging-hours", "08:00-22:000"}, "--paging-hours: not START-END"},
      {{"d", "--page-stat"}, "--page-stat needs a value"},
      {{"d", "--node-message", "Hello"}, "--node-message: not N:TEXT"},
      {{"d", "--node-message", "0:Hello"}, "--node-message: not N:TEXT"},
      {{"d", "--node-message", "256:Hello"}, "--node-message: not N:TEXT"},
      {{"d", "--node-message", ":Hello"}, "--node-message: not N:TEXT"},
      {{"d", "--node", "0"}, "--node: not a number from 1 to 255"},
      {{"d", "--node", "256"}, "--node: not a number"},
      {{"d", "--useron-nodes", "0"}, "--useron-nodes: not a number"},
      {{"d", "--limits"}, "--limits needs a value"},
  };
  for (const Case& c : cases) {
    // The case already holds a vector, so the parser is called directly instead of through the
    // braced-list helper.
    const SampleSystemArgs a = ParseSampleSystemArgs(c.args);
    EXPECT_TRUE(a.error.starts_with(c.error_start)) << a.error;
  }
}

TEST(SampleSystemArgsTest, DrivePathIsTakenAsGiven) {
  const SampleSystemArgs a = Parse({"new", "--drive-path", "sample"});
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.directory, "new");
  EXPECT_EQ(a.options.drive_path, "sample");
  EXPECT_EQ(SampleSystemArgs{}.options.drive_path, "");
  EXPECT_TRUE(Parse({"new", "--drive-path"}).error.starts_with("--drive-path needs a value"));
}

TEST(SampleSystemArgsTest, HelpIsRecognisedAndTheUsageNamesEveryOption) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_FALSE(Parse({"--version"}).help);
  EXPECT_TRUE(Parse({"--version"}).error.empty());
  EXPECT_TRUE(Parse({"d", "--bogus-later", "--help"}).error.starts_with("unknown"));
  const std::string usage = SampleSystemUsage();
  for (const char* option : {"--remote",
                             "--speed",
                             "--name",
                             "--ansi",
                             "--no-ansi",
                             "--avatar",
                             "--minutes",
                             "--single-node",
                             "--exitinfo-length",
                             "--headline",
                             "--pause",
                             "--first",
                             "--second",
                             "--no-ctl",
                             "--config-version",
                             "--no-config",
                             "--node",
                             "--useron-nodes",
                             "--useron-without-caller",
                             "--no-useron",
                             "--limits",
                             "--multi-node",
                             "--node-files-dir",
                             "--paging-hours",
                             "--page-stat",
                             "--node-message",
                             "--command-codes",
                             "--function-key",
                             "--shell-through-hook",
                             "--prompt",
                             "--version",
                             "--drive-path"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tiva
