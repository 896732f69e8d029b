// Many nodes at once on one UserOn.BBS: each process rewrites its own
// caller's record again and again while every one of them reads the whole
// file. No reader may see a record half written, and no update may be lost.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "kit/bbsfiles/record_hold.h"
#include "kit/bbsfiles/user_on.h"
#include "kit/records/user_on.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/poll_waiter.h"
#include "platform/testing/helper_process.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

constexpr int kNodes = 8;
constexpr int kUpdates = 2000;

std::string NameOf(int node) { return "Caller " + std::to_string(node); }
// The alias and the location carry the same round number, so a record
// read while half written shows two different numbers.
std::string AliasOf(int node, int round) { return "Alias " + std::to_string(node) + " #" + std::to_string(round); }
std::string LocationOf(int node, int round) { return "Town " + std::to_string(node) + " #" + std::to_string(round); }

// The round number after the '#' of a text; -1 when there is none.
int RoundIn(const Text<>& text) {
  const std::string_view view = text.view();
  const std::size_t mark = view.find('#');
  if (mark == std::string_view::npos || mark + 1 == view.size()) return -1;
  int round = 0;
  for (const char ch : view.substr(mark + 1)) {
    if (ch < '0' || ch > '9') return -1;
    round = round * 10 + (ch - '0');
  }
  return round;
}

std::string InitialFile() {
  std::string file;
  for (int node = 0; node < kNodes; ++node) {
    UserOnRecord record;
    record.SetName(NameOf(node));
    record.SetAlias(AliasOf(node, 0));
    record.SetLocation(LocationOf(node, 0));
    record.SetNodeNumber(static_cast<std::uint8_t>(node + 1));
    file.append(reinterpret_cast<const char*>(record.Bytes().data()), kUserOnSize);
  }
  return file;
}

// What one reader saw in all its reads of the whole file.
struct Seen {
  int records = 0;
  int torn = 0;       // alias and location from different rounds, or a wrong name
  int went_back = 0;  // a record older than one read before
};

// Reads every record of the file once, as the kit reads UserOn.BBS, and
// checks each against what was read before.
bool ReadWhole(DoorState& state, const std::string& path, std::array<int, kNodes>& last_round, Seen& seen) {
  Files& files = *state.platform.files;
  const IoValue<FileHandle> file = files.Open(path, open_mode::kRead | open_mode::kDenyNone);
  if (!file.ok()) return false;
  bool whole = true;
  for (int node = 0; node < kNodes && whole; ++node) {
    UserOnRecord record;
    const std::uint64_t offset = static_cast<std::uint64_t>(node) * kUserOnSize;
    const bool held = HoldRange(state, file.value, offset, kUserOnSize);
    const IoValue<std::size_t> got = files.Read(file.value, record.Bytes());
    if (held) ReleaseRange(state, file.value, offset, kUserOnSize);
    whole = got.ok() && got.value == kUserOnSize;
    if (!whole) break;
    ++seen.records;
    const int round = RoundIn(record.Alias());
    if (record.Name().view() != NameOf(node) || round != RoundIn(record.Location())) ++seen.torn;
    if (round < last_round[static_cast<std::size_t>(node)]) ++seen.went_back;
    last_round[static_cast<std::size_t>(node)] = round;
  }
  return files.Close(file.value).ok() && whole;
}

// One node's process: its caller's record rewritten kUpdates times, the
// whole file read after each. The answer is the number of faults seen
// (torn records and records that went back), or -1 when a file operation
// failed; `records_read` counts the records checked.
int RunNode(const std::string& dir, int node, int& records_read) {
  TestPlatform t;
  // A held record is waited for for real, as on a running node.
  PollWaiter waiter;
  t.platform.waiter = &waiter;
  HookedDoorState state{t.platform};
  state.files.SystemDir = dir + "/";
  state.files.ConfigRa.SetMultiNode(1);
  state.files.ExitInfo.SetUserName(NameOf(node));
  if (ReadUserOn(state) != UserOnSearch::kFound || state.files.UserOnIndex != node) return -1;
  std::array<int, kNodes> last_round{};
  Seen seen;
  for (int round = 1; round <= kUpdates; ++round) {
    state.files.ExitInfo.SetUserHandle(AliasOf(node, round));
    state.files.ExitInfo.SetUserCity(LocationOf(node, round));
    UpdateUserOn(state);
    if (!ReadWhole(state, dir + "/USERON.BBS", last_round, seen)) return -1;
    // A process always sees its own last write.
    if (last_round[static_cast<std::size_t>(node)] != round) ++seen.went_back;
  }
  records_read = seen.records;
  return seen.torn + seen.went_back;
}

TEST(UserOnConcurrencyTest, EightNodesUpdatingAtOnceLoseAndTearNoRecord) {
  TempDir dir;
  dir.Write("USERON.BBS", InitialFile());

  std::vector<std::unique_ptr<HelperProcess>> nodes;
  nodes.reserve(kNodes);
  for (int node = 0; node < kNodes; ++node) {
    nodes.push_back(
        std::make_unique<HelperProcess>([path = dir.path(), node, records = 0](std::string_view request) mutable {
          if (request == "records") return records;
          return RunNode(path, node, records);
        }));
  }
  // The nodes run at once; each thread here only waits for its process.
  std::array<int, kNodes> faults{};
  std::vector<std::thread> waiting;
  waiting.reserve(kNodes);
  for (int node = 0; node < kNodes; ++node) {
    waiting.emplace_back([&, node] { faults[static_cast<std::size_t>(node)] = nodes[node]->Ask("run"); });
  }
  for (std::thread& thread : waiting) thread.join();

  int records_read = 0;
  for (int node = 0; node < kNodes; ++node) {
    EXPECT_EQ(faults[static_cast<std::size_t>(node)], 0) << "node " << node << " (-1: a file operation failed)";
    records_read += nodes[node]->Ask("records");
  }
  EXPECT_EQ(records_read, kNodes * kUpdates * kNodes);

  // Every node's last update is what the file holds.
  const std::string file = dir.Read("USERON.BBS");
  ASSERT_EQ(file.size(), kNodes * kUserOnSize);
  for (int node = 0; node < kNodes; ++node) {
    UserOnRecord record;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(node * kUserOnSize), kUserOnSize, record.Bytes().begin());
    EXPECT_EQ(record.Alias().view(), AliasOf(node, kUpdates));
    EXPECT_EQ(record.Location().view(), LocationOf(node, kUpdates));
  }
}

}  // namespace
}  // namespace tiva
