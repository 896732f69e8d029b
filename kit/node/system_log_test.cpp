#include "kit/node/system_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/run/kit_hooks_testing.h"
#include "kit/text/language.h"
#include "kit/text/ral_format.h"
#include "platform/poll_waiter.h"
#include "platform/posix_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

constexpr std::uint8_t kDenyWriteOpen = open_mode::kReadWrite | open_mode::kDenyWrite;

// Drive C: is a scratch directory holding C:\RA; the log is C:\RA\RA.LOG
// and the clock shows 21 December 2026, 16:27:05.
class SystemLogTest : public ::testing::Test {
 protected:
  SystemLogTest() {
    t.environment.Set("TIVA_DRIVE_C", dir.path());
    dir.MakeDir("RA");
    t.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 33});
    state.files.ConfigRa.SetLogFile("C:\\RA\\RA.LOG");
    state.files.ConfigRead = true;
    state.NodeNumber = 1;
  }

  TempDir dir;
  TestPlatform t;
  HookedDoorState state{t.platform};
};

TEST_F(SystemLogTest, LineFormatsAreExact) {
  struct Case {
    std::uint8_t style;
    std::uint8_t node;
    std::string_view line;
  };
  constexpr Case kCases[] = {
      {0, 1, "> 21-Dec 16:27:05 RA01 Carrier lost.\r\n"},
      {0, 0, "> 21-Dec 16:27:05 RA00 Carrier lost.\r\n"},
      {0, 12, "> 21-Dec 16:27:05 RA12 Carrier lost.\r\n"},
      {0, 123, "> 21-Dec 16:27:05 RA123 Carrier lost.\r\n"},
      {1, 1, "> 16:27:05  Carrier lost.\r\n"},
      {255, 12, "> 16:27:05  Carrier lost.\r\n"},
  };
  for (const Case& c : kCases) {
    dir.Write("RA/RA.LOG", "");
    state.files.ConfigRa.SetLogStyle(c.style);
    state.NodeNumber = c.node;
    LogLine(state, "Carrier lost.");
    EXPECT_EQ(dir.Read("RA/RA.LOG"), c.line) << "style " << int(c.style) << " node " << int(c.node);
  }
}

TEST_F(SystemLogTest, DateAndTimeFieldsAreZeroPadded) {
  t.clock.Set(DateTime{2027, 3, 4, 4, 7, 8, 9, 0});
  LogLine(state, "x");
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 04-Mar 07:08:09 RA01 x\r\n");
}

TEST_F(SystemLogTest, TheMonthIsNamedInTheCallersLanguageWithoutColour) {
  std::vector<RalPrompt> prompts(395);
  prompts[394] = RalPrompt{14, "Dez"};  // prompt 395, December
  const std::optional<std::string> ral = BuildRalFile(prompts);
  ASSERT_TRUE(ral.has_value());
  dir.Write("DEUTSCH.RAL", *ral);
  state.text.Language.ShowLanguageMessages = false;
  state.text.Language.DefaultRalName = "C:\\DEUTSCH.RAL";
  LoadLanguage(state);
  ASSERT_EQ(GetPrompt(state, 395).view(), "`A14:Dez");

  LogLine(state, "Carrier lost.");
  CloseLanguage(state);
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 21-Dez 16:27:05 RA01 Carrier lost.\r\n");
}

TEST_F(SystemLogTest, TextIsCutTo255Characters) {
  const std::string text(300, 'a');
  LogLine(state, text);
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 21-Dec 16:27:05 RA01 " + std::string(255, 'a') + "\r\n");
}

TEST_F(SystemLogTest, CreatesAMissingLogThenAppends) {
  LogLine(state, "first");
  LogLine(state, "second");
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 21-Dec 16:27:05 RA01 first\r\n> 21-Dec 16:27:05 RA01 second\r\n");
}

TEST_F(SystemLogTest, AppendsToWhatOtherNodesWrote) {
  dir.Write("RA/RA.LOG", "+ 21-Dec 16:20:00 RA02 Hello\r\n");
  LogLine(state, "Carrier lost.");
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "+ 21-Dec 16:20:00 RA02 Hello\r\n> 21-Dec 16:27:05 RA01 Carrier lost.\r\n");
  EXPECT_TRUE(t.waiter.calls.empty());
}

TEST_F(SystemLogTest, DosPathIsFoundWithoutRegardToCase) {
  dir.Write("RA/RA.LOG", "old\r\n");
  state.files.ConfigRa.SetLogFile("c:\\ra\\ra.log");
  LogLine(state, "x");
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "old\r\n> 21-Dec 16:27:05 RA01 x\r\n");
}

TEST_F(SystemLogTest, OnlyTheFirstNodeMarkIsReplaced) {
  struct Case {
    std::string_view configured;
    std::uint8_t node;
    std::string_view name;
  };
  constexpr Case kCases[] = {
      {"C:\\RA\\NODE*N.LOG", 2, "C:\\RA\\NODE2.LOG"}, {"C:\\RA\\NODE*N.LOG", 12, "C:\\RA\\NODE12.LOG"},
      {"C:\\RA\\N*N*N.LOG", 3, "C:\\RA\\N3*N.LOG"},   {"C:\\RA\\node*n.log", 4, "C:\\RA\\node4.log"},
      {"C:\\RA\\RA.LOG*", 5, "C:\\RA\\RA.LOG*"},      {"C:\\RA\\**N.LOG", 6, "C:\\RA\\*6.LOG"},
  };
  for (const Case& c : kCases) {
    state.files.ConfigRa.SetLogFile(c.configured);
    state.NodeNumber = c.node;
    EXPECT_EQ(LogFileName(state), c.name) << c.configured;
  }

  state.files.ConfigRa.SetLogFile("C:\\RA\\NODE*N.LOG");
  state.NodeNumber = 2;
  LogLine(state, "x");
  EXPECT_EQ(dir.Read("RA/NODE2.LOG"), "> 21-Dec 16:27:05 RA02 x\r\n");
}

TEST_F(SystemLogTest, TheProgramsDefaultLogStandsInOnlyBeforeConfigRa) {
  state.files.DefaultLogFile = dir.Path("TIVA.LOG");
  state.files.ConfigRa.SetLogFile("");

  state.files.ConfigRead = false;
  LogLine(state, "no BBS yet");
  EXPECT_EQ(dir.Read("TIVA.LOG"), "> 21-Dec 16:27:05 RA01 no BBS yet\r\n");

  // A Config.RA that names no log file means no log.
  dir.Write("TIVA.LOG", "");
  state.files.ConfigRead = true;
  LogLine(state, "configured without a log");
  EXPECT_EQ(dir.Read("TIVA.LOG"), "");
  EXPECT_EQ(LogFileName(state), "");
}

TEST_F(SystemLogTest, AMissingDirectoryLosesTheLineAtOnce) {
  state.files.ConfigRa.SetLogFile("C:\\NOWHERE\\RA.LOG");
  LogLine(state, "x");
  EXPECT_FALSE(dir.Exists("NOWHERE"));
  EXPECT_TRUE(t.waiter.calls.empty());

  state.files.ConfigRa.SetLogFile("Q:\\RA.LOG");  // a drive with no host directory
  LogLine(state, "x");
  EXPECT_TRUE(t.waiter.calls.empty());
}

TEST_F(SystemLogTest, AHeldLogIsRetriedBrieflyThenTheLineIsDropped) {
  const std::string before = "> 21-Dec 16:20:00 RA02 Hello\r\n";
  dir.Write("RA/RA.LOG", before);
  PosixFiles other_node{t.environment};
  const IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", kDenyWriteOpen);
  ASSERT_TRUE(held.ok());

  LogLine(state, "Carrier lost.");

  EXPECT_EQ(dir.Read("RA/RA.LOG"), before);
  ASSERT_GE(t.waiter.calls.size(), 2u);
  EXPECT_LE(t.waiter.calls.size(), 5u);
  int total_ms = 0;
  for (const FakeWaiter::Call& call : t.waiter.calls) {
    EXPECT_TRUE(call.fds.empty());
    EXPECT_GT(call.timeout_ms, 0);
    total_ms += call.timeout_ms;
  }
  EXPECT_LE(total_ms, 1000);
  EXPECT_TRUE(other_node.Close(held.value).ok());
}

TEST_F(SystemLogTest, ALogReleasedDuringTheWaitGetsTheLine) {
  dir.Write("RA/RA.LOG", "old\r\n");
  PosixFiles other_node{t.environment};
  IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", open_mode::kRead | open_mode::kDenyAll);
  ASSERT_TRUE(held.ok());
  t.waiter.on_wait = [&] {
    if (t.waiter.calls.size() == 2) {
      EXPECT_TRUE(other_node.Close(held.value).ok());
    }
  };

  LogLine(state, "x");

  EXPECT_EQ(dir.Read("RA/RA.LOG"), "old\r\n> 21-Dec 16:27:05 RA01 x\r\n");
  EXPECT_EQ(t.waiter.calls.size(), 2u);
}

// A node of its own: its own files, clock and a waiter that really waits,
// as a second copy of the door on another line would have.
struct Node {
  Node(const std::string& drive_c, std::uint8_t node) {
    t.environment.Set("TIVA_DRIVE_C", drive_c);
    t.platform.waiter = &waiter;
    t.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 0});
    state.files.ConfigRa.SetLogFile("C:\\RA\\RA.LOG");
    state.files.ConfigRa.SetLogStyle(1);
    state.files.ConfigRead = true;
    state.NodeNumber = node;
  }
  TestPlatform t;
  PollWaiter waiter;
  HookedDoorState state{t.platform};
};

TEST_F(SystemLogTest, NodesLoggingAtOnceLoseNoLine) {
  constexpr int kNodes = 4;
  constexpr int kLines = 60;
  std::vector<std::unique_ptr<Node>> nodes;
  nodes.reserve(kNodes);
  for (int n = 0; n < kNodes; ++n) nodes.push_back(std::make_unique<Node>(dir.path(), n + 1));

  // The log does not exist yet: the first lines race to create it.
  std::vector<std::thread> writers;
  writers.reserve(kNodes);
  for (int n = 0; n < kNodes; ++n) {
    writers.emplace_back([&node = *nodes[n], n] {
      for (int i = 0; i < kLines; ++i) {
        LogLine(node.state, "node " + std::to_string(n + 1) + " line " + std::to_string(i));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  const std::string log = dir.Read("RA/RA.LOG");
  for (int n = 0; n < kNodes; ++n) {
    std::size_t from = 0;
    for (int i = 0; i < kLines; ++i) {
      const std::string line = "> 16:27:05  node " + std::to_string(n + 1) + " line " + std::to_string(i) + "\r\n";
      const std::size_t at = log.find(line, from);
      ASSERT_NE(at, std::string::npos) << line;
      from = at + line.size();
    }
  }
  std::size_t lines = 0;
  for (char ch : log) lines += ch == '\n';
  EXPECT_EQ(lines, static_cast<std::size_t>(kNodes * kLines));
}

}  // namespace
}  // namespace tiva
