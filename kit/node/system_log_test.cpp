#include "kit/node/system_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kit/run/kit_hooks_testing.h"
#include "kit/text/language.h"
#include "kit/text/ral_format.h"
#include "platform/poll_waiter.h"
#include "platform/posix_files.h"
#include "platform/testing/failing_files.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// LogLine opens for writing, so a handle that denies writing to others makes its open fail as a
// sharing conflict, the kind of error that is retried.
constexpr std::uint8_t kDenyWriteOpen = open_mode::kReadWrite | open_mode::kDenyWrite;

// Drive C: is a scratch directory holding C:\RA; the log is C:\RA\RA.LOG
// and the clock shows 21 December 2026, 16:27:05.
class SystemLogTest : public ::testing::Test {
 protected:
  // ConfigRead is set so that an empty log file name means no log instead of falling back to
  // DefaultLogFile. The RA directory is made but not the log: a test that needs an existing log
  // writes it first, otherwise the first LogLine creates it.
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
  // Any style but 0 is the short one, so 255 acts like 1. It leaves out the node but not the blank
  // after it, hence two spaces before the text. The node is padded to two digits, never cut, so
  // 123 keeps three.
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
  // Prompt numbers start at 1, so prompt 395 sits at index 394.
  prompts[394] = RalPrompt{14, "Dez"};  // prompt 395, December
  const std::optional<std::string> ral = BuildRalFile(prompts);
  ASSERT_TRUE(ral.has_value());
  dir.Write("DEUTSCH.RAL", *ral);
  state.text.Language.ShowLanguageMessages = false;
  state.text.Language.DefaultRalName = "C:\\DEUTSCH.RAL";
  LoadLanguage(state);
  // This makes sure the prompt really carries a colour code. The log keeps the first six
  // characters of the date, so with the code left in, "21-`A14:Dez-26" would be cut to "21-`A1".
  ASSERT_EQ(GetPrompt(state, 395).view(), "`A14:Dez");

  LogLine(state, "Carrier lost.");
  CloseLanguage(state);
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 21-Dez 16:27:05 RA01 Carrier lost.\r\n");
}

TEST_F(SystemLogTest, TextIsCutTo255Characters) {
  const std::string text(300, 'a');
  LogLine(state, text);
  // The limit applies to the text alone; the date, time and node before it and the line end are
  // not counted.
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 21-Dec 16:27:05 RA01 " + std::string(255, 'a') + "\r\n");
}

TEST_F(SystemLogTest, CreatesAMissingLogThenAppends) {
  // The first call finds no file and goes through CreateNew; the second opens the file and must
  // seek to its end to keep the first line.
  LogLine(state, "first");
  LogLine(state, "second");
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "> 21-Dec 16:27:05 RA01 first\r\n> 21-Dec 16:27:05 RA01 second\r\n");
}

// The host's files, except that a log made by CreateNew already holds the
// line of another node: one that opened the new file in the moment before
// its creator's sharing mode took hold, wrote, and closed it again.
class RacedCreationFiles : public ForwardingFiles {
 public:
  RacedCreationFiles(Files& inner, std::string other_line)
      : ForwardingFiles(inner), other_line_(std::move(other_line)) {}

  IoValue<FileHandle> CreateNew(std::string_view path, std::uint8_t mode) override {
    const IoValue<FileHandle> created = inner_.CreateNew(path, mode);
    if (created.ok()) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(other_line_.data());
      EXPECT_TRUE(inner_.Write(created.value, {bytes, other_line_.size()}).ok());
      // Writing moved the position of the shared handle to the end, which would hide a missing
      // seek. Back at 0, as on a freshly created file, the door overwrites the other node's line
      // unless it seeks to the end itself.
      EXPECT_TRUE(inner_.Seek(created.value, 0).ok());
    }
    return created;
  }

 private:
  std::string other_line_;
};

TEST_F(SystemLogTest, ANewLogKeepsTheLineAnotherNodeSlippedInFirst) {
  const std::string other = "> 21-Dec 16:27:05 RA01 Carrier lost.\r\n";
  RacedCreationFiles raced{t.files, other};
  t.platform.files = &raced;

  LogLine(state, "Keyboard inactivity timeout. User disconnected.");

  EXPECT_EQ(dir.Read("RA/RA.LOG"),
            other + "> 21-Dec 16:27:05 RA01 Keyboard inactivity timeout. User disconnected.\r\n");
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
  // The old line must still be there: it shows that the lower-case name reached the existing file
  // and did not start a second one.
  LogLine(state, "x");
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "old\r\n> 21-Dec 16:27:05 RA01 x\r\n");
}

TEST_F(SystemLogTest, OnlyTheFirstNodeMarkIsReplaced) {
  struct Case {
    std::string_view configured;
    std::uint8_t node;
    std::string_view name;
  };
  // The search stops at the first "*" followed by N. In "**N" the first star is followed by
  // another star, so the second one is the mark and the result is "*6". A star at the very end has
  // nothing after it and stays.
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
  // Only this flag changes the outcome: the field is empty in both halves, but now LogFileName
  // returns an empty name and LogLine leaves before it opens anything.
  state.files.ConfigRead = true;
  LogLine(state, "configured without a log");
  EXPECT_EQ(dir.Read("TIVA.LOG"), "");
  EXPECT_EQ(LogFileName(state), "");
}

TEST_F(SystemLogTest, AMissingDirectoryLosesTheLineAtOnce) {
  state.files.ConfigRa.SetLogFile("C:\\NOWHERE\\RA.LOG");
  LogLine(state, "x");
  EXPECT_FALSE(dir.Exists("NOWHERE"));
  // A missing directory is not a sharing conflict, so TryAppend answers kDone, which here means
  // "do not try again" and not "written". The line is lost with no wait and no notice.
  EXPECT_TRUE(t.waiter.calls.empty());

  state.files.ConfigRa.SetLogFile("Q:\\RA.LOG");  // a drive with no host directory
  LogLine(state, "x");
  EXPECT_TRUE(t.waiter.calls.empty());
}

// A line the log cannot take is not lost without a word: the sysop reads
// it, and why, on the error stream.
TEST_F(SystemLogTest, ALineTheLogCannotTakeGoesToTheErrorStreamWithItsText) {
  struct Case {
    FileStep fail;
    std::string_view cause;
  };
  constexpr Case kCases[] = {
      {FileStep::kWrite, "no space left on device"},
      {FileStep::kOpen, "no space left on device"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.fail));
    dir.Write("RA/RA.LOG", "> earlier line\r\n");
    FailingFiles files(t.files);
    files.fail = c.fail;
    t.platform.files = &files;
    state.HostNotices.clear();
    LogLine(state, "Carrier lost.");
    t.platform.files = &t.files;
    ASSERT_EQ(state.HostNotices.size(), 1u);
    EXPECT_EQ(state.HostNotices[0], "the system log C:\\RA\\RA.LOG cannot be written (" + std::string(c.cause) +
                                        "); this line was not written: > 21-Dec 16:27:05 RA01 Carrier lost.");
    EXPECT_TRUE(t.waiter.calls.empty()) << "a full disk is not waited for";
  }
  state.files.ConfigRa.SetLogFile("C:\\NOWHERE\\RA.LOG");
  state.HostNotices.clear();
  LogLine(state, "x");
  ASSERT_EQ(state.HostNotices.size(), 1u);
  EXPECT_NE(state.HostNotices[0].find("cannot be written (path not found)"), std::string::npos) << state.HostNotices[0];
}

TEST_F(SystemLogTest, ALogHeldPastTheLimitDropsTheLineWithANotice) {
  const std::string before = "> 21-Dec 16:20:00 RA02 Hello\r\n";
  dir.Write("RA/RA.LOG", before);
  PosixFiles other_node{t.environment};
  const IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", kDenyWriteOpen);
  ASSERT_TRUE(held.ok());

  struct Case {
    const char* name;
    bool hangup;  // a hang-up does not shorten the wait
  };
  constexpr Case kCases[] = {{"during the call", false}, {"after a hang-up", true}};
  for (const Case& c : kCases) {
    t.waiter.calls.clear();
    state.HostNotices.clear();
    t.hangup_requested = c.hangup;
    // The waits of the case before moved the clock on by three seconds. Without setting it back,
    // the second line would be stamped 16:27:08 and the check on the notice would fail.
    t.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 33});

    LogLine(state, "Carrier lost.");

    EXPECT_EQ(dir.Read("RA/RA.LOG"), before) << c.name;
    int total_ms = 0;
    for (const FakeWaiter::Call& call : t.waiter.calls) {
      // The waits watch the clock alone, so neither input nor a hang-up can wake them.
      EXPECT_TRUE(call.fds.empty()) << c.name;
      EXPECT_GT(call.timeout_ms, 0) << c.name;
      // Short waits: a log let go of is found soon after.
      EXPECT_LE(call.timeout_ms, 128) << c.name;
      total_ms += call.timeout_ms;
    }
    // The sum is exact because the last wait is cut to what is left: after 2950 ms, a draw of 90
    // becomes 50.
    EXPECT_EQ(total_ms, 3000) << c.name;
    ASSERT_EQ(state.HostNotices.size(), 1u) << c.name;
    EXPECT_NE(state.HostNotices[0].find("C:\\RA\\RA.LOG"), std::string::npos) << state.HostNotices[0];
    EXPECT_NE(state.HostNotices[0].find("not written: > 21-Dec 16:27:05 RA01 Carrier lost."), std::string::npos)
        << state.HostNotices[0];
  }
  EXPECT_TRUE(other_node.Close(held.value).ok());
}

TEST_F(SystemLogTest, WithoutAWaiterAHeldLogDropsTheLineWithANoticeAtOnce) {
  dir.Write("RA/RA.LOG", "");
  PosixFiles other_node{t.environment};
  const IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", kDenyWriteOpen);
  ASSERT_TRUE(held.ok());
  // LogLine skips the retries when there is no waiter, so a single refused open leads straight to
  // the notice.
  t.platform.waiter = nullptr;

  LogLine(state, "x");

  EXPECT_EQ(dir.Read("RA/RA.LOG"), "");
  EXPECT_EQ(state.HostNotices.size(), 1u);
  EXPECT_TRUE(other_node.Close(held.value).ok());
}

TEST_F(SystemLogTest, ALogReleasedLateInTheWaitGetsTheLineEvenAfterAHangUp) {
  dir.Write("RA/RA.LOG", "old\r\n");
  PosixFiles other_node{t.environment};
  const IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", kDenyWriteOpen);
  ASSERT_TRUE(held.ok());
  t.hangup_requested = true;
  const std::int64_t start = t.clock.MonotonicMilliseconds();
  bool released = false;
  t.waiter.on_wait = [&] {
    // The flag keeps the handle from being closed twice, and checking it afterwards proves that
    // the waiting went on for 2500 ms although a hang-up was requested.
    if (!released && t.clock.MonotonicMilliseconds() - start >= 2500) {
      EXPECT_TRUE(other_node.Close(held.value).ok());
      released = true;
    }
  };

  LogLine(state, "Carrier lost.");

  EXPECT_TRUE(released);
  EXPECT_EQ(dir.Read("RA/RA.LOG"), "old\r\n> 21-Dec 16:27:05 RA01 Carrier lost.\r\n");
  EXPECT_TRUE(state.HostNotices.empty());
  EXPECT_LE(t.clock.MonotonicMilliseconds() - start, 2500 + 128);
}

// The waits one process makes for a held log: another door of the same
// node number, started at the same moment, with process id `process_id`.
std::vector<int> WaitsOfProcess(const std::string& drive_c, int process_id) {
  // The caller must hold the log, or the first try succeeds and no waits are recorded. The waits
  // are drawn from a seed made of the process id and the clock; the clock is set alike here, so
  // the id alone can make two results differ.
  TestPlatform p;
  p.environment.Set("TIVA_DRIVE_C", drive_c);
  p.environment.process_id = process_id;
  p.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 33});
  HookedDoorState door{p.platform};
  door.files.ConfigRa.SetLogFile("C:\\RA\\RA.LOG");
  door.files.ConfigRead = true;
  door.NodeNumber = 1;
  LogLine(door, "Carrier lost.");
  std::vector<int> waits;
  for (const FakeWaiter::Call& call : p.waiter.calls) waits.push_back(call.timeout_ms);
  return waits;
}

TEST_F(SystemLogTest, ProcessesWithTheSameNodeNumberWaitDifferently) {
  dir.Write("RA/RA.LOG", "");
  PosixFiles other_node{t.environment};
  const IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", kDenyWriteOpen);
  ASSERT_TRUE(held.ok());

  // Doors started one after another by a BBS get neighbouring ids.
  constexpr int kProcesses = 20;
  std::vector<std::vector<int>> waits;
  std::set<int> first_waits;
  for (int id = 4100; id < 4100 + kProcesses; ++id) {
    waits.push_back(WaitsOfProcess(dir.path(), id));
    ASSERT_FALSE(waits.back().empty());
    first_waits.insert(waits.back().front());
  }
  for (int i = 0; i + 1 < kProcesses; ++i) EXPECT_NE(waits[i], waits[i + 1]) << i;
  // Already the first retries spread over the first window.
  EXPECT_GE(first_waits.size(), 5u);
  EXPECT_TRUE(other_node.Close(held.value).ok());
}

TEST_F(SystemLogTest, ALogReleasedDuringTheWaitGetsTheLine) {
  dir.Write("RA/RA.LOG", "old\r\n");
  PosixFiles other_node{t.environment};
  IoValue<FileHandle> held = other_node.Open("C:\\RA\\RA.LOG", open_mode::kRead | open_mode::kDenyAll);
  ASSERT_TRUE(held.ok());
  t.waiter.on_wait = [&] {
    // The first try and the one after the first wait are refused; the release during the second
    // wait lets the third try through, so exactly two waits are recorded.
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
  // The process ids differ so that the nodes draw different waits. The test clock stands still
  // here, as the real waiter does not move it; the retry limit still works because it adds up the
  // waits asked for and does not read the clock. It also gives every line the same time, 16:27:05.
  Node(const std::string& drive_c, std::uint8_t node) {
    t.environment.Set("TIVA_DRIVE_C", drive_c);
    t.platform.waiter = &waiter;
    t.clock.Set(DateTime{2026, 12, 21, 1, 16, 27, 5, 0});
    state.files.ConfigRa.SetLogFile("C:\\RA\\RA.LOG");
    state.files.ConfigRa.SetLogStyle(1);
    state.files.ConfigRead = true;
    state.NodeNumber = node;
    t.environment.process_id = 1000 + node;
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
  // Nodes are held by pointer because the platform inside points at the node's own waiter, so a
  // node must stay where it was built.
  for (int n = 0; n < kNodes; ++n) nodes.push_back(std::make_unique<Node>(dir.path(), n + 1));

  // The log does not exist yet: the first lines race to create it.
  std::vector<std::thread> writers;
  writers.reserve(kNodes);
  for (int n = 0; n < kNodes; ++n) {
    // The node is bound by reference and n is copied, since n changes while the threads run. Each
    // thread has a state of its own, so the log file is what they share.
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
  // 4 nodes times 60 lines is 240; together with the search above this rules out doubled or torn
  // lines.
  EXPECT_EQ(lines, static_cast<std::size_t>(kNodes * kLines));
}

}  // namespace
}  // namespace tiva
