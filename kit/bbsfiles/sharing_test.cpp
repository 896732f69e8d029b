/*
 * Checks record locks, sharing modes and HoldRange between two real processes. The fixture plays
 * one node in the test's own process; OtherNode sends text requests to a helper process, where
 * NodeProcess carries them out with a platform and door state of its own and answers with a
 * number. Both work on the same file, so a refusal comes from the host's locks and not from state
 * shared in memory. Most tests let the other node open or lock first and then compare DOS error
 * numbers, where 33 means a range held elsewhere and 5 a refused open.
 */
#include "kit/bbsfiles/sharing.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/bbsfiles/record_hold.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/helper_process.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

constexpr std::uint32_t kUserOnSize = 214;

// What the other node's process holds: a platform and a door state of its
// own, and at most one open of the file.
class NodeProcess {
 public:
  // With SharePresent false, LockRecords would do nothing and the answers would prove nothing.
  explicit NodeProcess(std::string path) : path_(std::move(path)) { ProbeSharing(state_); }

  // "open MODE", "close", "lock SIZE FIRST COUNT" or "unlock ..."; the
  // answer is the DOS error of the open or close, or the lock result.
  int Serve(std::string_view request) {
    std::istringstream words{std::string(request)};
    std::string verb;
    unsigned mode = 0;
    RecordFileHandle records;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    words >> verb;
    if (verb == "open" && words >> mode) return Open(static_cast<std::uint8_t>(mode));
    if (verb == "close") return Close();
    // -2 is no DOS error, so an incomplete request, or a lock asked for with no file open, cannot
    // pass for a real result.
    if (!(words >> records.record_size >> first >> count) || !file_) return -2;
    records.file = *file_;
    if (verb == "lock") LockRecords(state_, records, first, count);
    if (verb == "unlock") UnlockRecords(state_, records, first, count);
    return TakeLockResult(state_);
  }

 private:
  // The previous open is closed first, which also drops its locks. After a refused open file_
  // stays empty, so a later lock request answers -2.
  int Open(std::uint8_t mode) {
    (void)Close();
    const IoValue<FileHandle> opened = t_.files.Open(path_, mode);
    if (opened.ok()) file_ = opened.value;
    return opened.error;
  }
  int Close() {
    // Nothing open counts as success, so a test may ask for a close even after a refused open.
    if (!file_) return 0;
    const IoResult closed = t_.files.Close(*file_);
    file_.reset();
    return closed.error;
  }

  std::string path_;
  TestPlatform t_;
  HookedDoorState state_{t_.platform};
  std::optional<FileHandle> file_;
};

// Another node's door, in a process of its own, working on the same file
// with the same kit.
class OtherNode {
 public:
  explicit OtherNode(std::string path)
      : helper_([path = std::move(path), node = std::shared_ptr<NodeProcess>()](std::string_view request) mutable {
          // Created at the first request, so that the platform and its handles belong to the
          // process that serves the requests. The captured pointer keeps the node, with its open
          // file and locks, from one request to the next.
          if (!node) node = std::make_shared<NodeProcess>(path);
          return node->Serve(request);
        }) {}

  int Open(std::uint8_t mode) { return helper_.Ask("open " + std::to_string(mode)); }
  int Close() { return helper_.Ask("close"); }
  int Lock(std::uint32_t record_size, std::uint32_t first, std::uint32_t count) {
    return helper_.Ask("lock " + Numbers(record_size, first, count));
  }
  int Unlock(std::uint32_t record_size, std::uint32_t first, std::uint32_t count) {
    return helper_.Ask("unlock " + Numbers(record_size, first, count));
  }

 private:
  // The order, size then first then count, must match what Serve reads.
  static std::string Numbers(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
  }

  HelperProcess helper_;
};

class SharingTest : public ::testing::Test {
 protected:
  SharingTest() {
    // Twenty records make 4280 bytes, so the low record numbers used below lie inside the file.
    dir.Write("USERON.BBS", std::string(20 * kUserOnSize, '\0'));
    ProbeSharing(state);
  }

  // An open of the file in this process, closed with the platform.
  FileHandle Open(std::uint8_t mode) {
    const IoValue<FileHandle> file = t.files.Open(path, mode);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(file.ok()) << "mode " << int{mode} << " error " << file.error;
    return file.value;
  }
  std::uint8_t Lock(FileHandle file, std::uint32_t record_size, std::uint32_t first, std::uint32_t count) {
    // Locking and taking the result in one go leaves LastLockResult at 0 for the next step.
    LockRecords(state, {file, record_size}, first, count);
    return TakeLockResult(state);
  }
  std::uint8_t Unlock(FileHandle file, std::uint32_t record_size, std::uint32_t first, std::uint32_t count) {
    UnlockRecords(state, {file, record_size}, first, count);
    return TakeLockResult(state);
  }

  TempDir dir;
  std::string path = dir.Path("USERON.BBS");
  TestPlatform t;
  HookedDoorState state{t.platform};
  // Needs path, which in turn needs dir, so the order of these members matters.
  OtherNode other{path};
};

// Not even the command interpreter's file is opened or looked up: opening
// it for writing could disturb the program every other node starts.
TEST_F(SharingTest, TheProbeFindsSharingWithoutTouchingAnyFile) {
  class WatchedEnvironment : public Environment {
   public:
    explicit WatchedEnvironment(const Environment& inner) : inner_(inner) {}
    std::optional<std::string> Get(std::string_view name) const override {
      asked.emplace_back(name);
      return inner_.Get(name);
    }
    int ProcessId() const override { return inner_.ProcessId(); }
    // Mutable because Get is const and still has to note each name asked for.
    mutable std::vector<std::string> asked;

   private:
    const Environment& inner_;
  };
  dir.Write("COMMAND.COM", "interpreter");
  // Points at a file that exists, so a probe that did look for the interpreter would find it and
  // be noticed.
  t.environment.Set("COMSPEC", dir.Path("COMMAND.COM"));
  WatchedEnvironment environment(t.environment);
  FaultyFiles files(t.files);
  // Made before the watchers go in, so that whatever its construction opens or looks up is not
  // counted.
  HookedDoorState fresh(t.platform);
  t.platform.files = &files;
  t.platform.environment = &environment;
  ProbeSharing(fresh);
  t.platform.files = &t.files;
  t.platform.environment = &t.environment;

  EXPECT_TRUE(fresh.files.SharePresent);
  // The text after << is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(files.openings.empty()) << files.openings.front().path;
  EXPECT_TRUE(environment.asked.empty()) << environment.asked.front();
  EXPECT_EQ(dir.Read("COMMAND.COM"), "interpreter");
}

TEST_F(SharingTest, RecordLocksHoldOffAnotherNode) {
  ASSERT_EQ(0, other.Open(open_mode::kReadWrite | open_mode::kDenyNone));
  const FileHandle ours = Open(open_mode::kReadWrite | open_mode::kDenyNone);
  enum class Who { kUs, kOther };
  struct Step {
    Who who;
    bool lock;
    std::uint32_t record_size, first, count;
    int result;
  };
  // The steps build on each other. Our lock on records 3 and 4 covers bytes 642 to 1069, so byte
  // 641 is free and byte 1069 is not. Record 2 contains byte 641, which the other node already
  // holds, and is still granted: its own locks do not stand in its way. After our unlock it takes
  // record 3, which then refuses us, while record 4 is free again.
  constexpr Step kSteps[] = {
      {Who::kUs, true, kUserOnSize, 3, 2, 0},
      {Who::kOther, true, kUserOnSize, 3, 1, 33},
      {Who::kOther, true, kUserOnSize, 4, 1, 33},
      {Who::kOther, true, kUserOnSize, 2, 3, 33},          // overlapping at one end
      {Who::kOther, true, 1, 5 * kUserOnSize - 1, 1, 33},  // our last byte
      {Who::kOther, true, 1, 3 * kUserOnSize - 1, 1, 0},   // the byte before ours
      {Who::kOther, true, kUserOnSize, 5, 1, 0},           // the next record
      {Who::kOther, true, kUserOnSize, 2, 1, 0},           // the one before
      {Who::kUs, false, kUserOnSize, 3, 2, 0},
      {Who::kOther, true, kUserOnSize, 3, 1, 0},
      {Who::kUs, true, kUserOnSize, 3, 1, 33},
      {Who::kUs, true, kUserOnSize, 4, 1, 0},
      {Who::kOther, false, kUserOnSize, 3, 1, 0},
      {Who::kUs, true, kUserOnSize, 3, 1, 0},
  };
  for (const Step& s : kSteps) {
    int result = 0;
    if (s.who == Who::kUs) {
      result = s.lock ? Lock(ours, s.record_size, s.first, s.count) : Unlock(ours, s.record_size, s.first, s.count);
    } else {
      result = s.lock ? other.Lock(s.record_size, s.first, s.count) : other.Unlock(s.record_size, s.first, s.count);
    }
    EXPECT_EQ(s.result, result) << (s.who == Who::kUs ? "we " : "the other node ") << (s.lock ? "lock" : "unlock")
                                << " records " << s.first << "+" << s.count << " of " << s.record_size << " bytes";
  }
  EXPECT_TRUE(t.files.Close(ours).ok());
}

TEST_F(SharingTest, ClosingTheFileReleasesItsLocks) {
  ASSERT_EQ(0, other.Open(open_mode::kReadWrite | open_mode::kDenyNone));
  ASSERT_EQ(0, other.Lock(kUserOnSize, 0, 1));
  const FileHandle ours = Open(open_mode::kReadWrite | open_mode::kDenyNone);
  EXPECT_EQ(33, Lock(ours, kUserOnSize, 0, 1));
  // No unlock comes before this close; the next lock succeeds only if the close let go of the
  // range.
  ASSERT_EQ(0, other.Close());
  EXPECT_EQ(0, Lock(ours, kUserOnSize, 0, 1));
  EXPECT_TRUE(t.files.Close(ours).ok());
}

TEST_F(SharingTest, ADenyWriteOpenKeepsOutAnotherNodesWriters) {
  const FileHandle ours = Open(open_mode::kRead | open_mode::kDenyWrite);
  struct Case {
    std::uint8_t mode;
    int error;
  };
  // Both modes that ask for write access are refused, as is kDefault, while readers get in even
  // when they deny writers themselves.
  constexpr Case kCases[] = {
      {open_mode::kReadWrite | open_mode::kDenyNone, 5},
      {open_mode::kWrite | open_mode::kDenyNone, 5},
      {open_mode::kDefault, 5},
      {open_mode::kRead | open_mode::kDenyNone, 0},
      {open_mode::kRead | open_mode::kDenyWrite, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.error, other.Open(c.mode)) << "mode " << std::hex << int{c.mode};
    // Each case must start with no open left over from the one before.
    EXPECT_EQ(0, other.Close());
  }
  EXPECT_TRUE(t.files.Close(ours).ok());
  // The first mode of the table now works, so it was our open that stood in the way.
  EXPECT_EQ(0, other.Open(open_mode::kReadWrite | open_mode::kDenyNone));
}

// A record number times the record size that overflowed 32 bits would
// land on someone else's records; 0x7FFFFFFF x 214 is 0x6A_FFFF_FF2A.
TEST_F(SharingTest, AHighRecordNumberLocksItsOwnBytes) {
  ASSERT_EQ(0, other.Open(open_mode::kReadWrite | open_mode::kDenyNone));
  const FileHandle ours = Open(open_mode::kReadWrite | open_mode::kDenyNone);
  ASSERT_EQ(0, Lock(ours, kUserOnSize, 0x7FFF'FFFF, 1));
  struct Case {
    std::uint32_t record_size, first, count;
    int result;
    std::string_view what;
  };
  // Half records of 107 bytes probe both sides of the locked one: 0xFFFFFFFE x 107 is the same
  // offset as 0x7FFFFFFF x 214. The first case locks the 214 bytes from 0xFFFFFF2A up to the 4 GiB
  // mark, where an offset cut to 32 bits would have put our lock.
  constexpr Case kCases[] = {
      {1, 0xFFFF'FF2A, kUserOnSize, 0, "the range cut to 32 bits"},
      {kUserOnSize / 2, 0xFFFF'FFFD, 1, 0, "the bytes just before"},
      {kUserOnSize / 2, 0xFFFF'FFFE, 1, 33, "the first half"},
      {kUserOnSize / 2, 0xFFFF'FFFF, 1, 33, "the second half"},
      {kUserOnSize, 0x7FFF'FFFE, 1, 0, "the record before"},
      {kUserOnSize, 0x8000'0000, 1, 0, "the record after"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.result, other.Lock(c.record_size, c.first, c.count)) << c.what;
  }
  EXPECT_TRUE(t.files.Close(ours).ok());
}

TEST_F(SharingTest, TheResultIsTakenOnce) {
  ASSERT_EQ(0, other.Open(open_mode::kReadWrite | open_mode::kDenyNone));
  ASSERT_EQ(0, other.Lock(kUserOnSize, 1, 1));
  const FileHandle ours = Open(open_mode::kReadWrite | open_mode::kDenyNone);
  // Called directly, since the Lock helper would already have taken the result.
  LockRecords(state, {ours, kUserOnSize}, 1, 1);
  EXPECT_EQ(33, TakeLockResult(state));
  EXPECT_EQ(0, TakeLockResult(state));
  LockRecords(state, {ours, kUserOnSize}, 1, 1);
  // Succeeds and overwrites the untaken 33 of the call before, so just the latest outcome can be
  // read.
  LockRecords(state, {ours, kUserOnSize}, 2, 1);
  EXPECT_EQ(0, TakeLockResult(state)) << "the latest result counts";
  EXPECT_TRUE(t.files.Close(ours).ok());
}

TEST_F(SharingTest, ResultsAreTheHostsDosErrors) {
  const FileHandle ours = Open(open_mode::kReadWrite | open_mode::kDenyNone);
  constexpr FileHandle kNotOpen = 9999;
  struct Case {
    FileHandle file;
    bool lock;
    std::uint32_t record_size, first, count;
    int result;
  };
  // In the last case offset and length are both 0xFFFFFFFE00000001. Each fits in 64 bits but their
  // sum does not, and the host must refuse the range rather than lock a wrapped one.
  const Case cases[] = {
      {ours, true, kUserOnSize, 0, 0, 0},   // no records: nothing to lock
      {ours, false, kUserOnSize, 7, 1, 0},  // unlocking what nobody holds
      {kNotOpen, true, kUserOnSize, 0, 1, dos_error::kInvalidHandle},
      {kNotOpen, false, kUserOnSize, 0, 1, dos_error::kInvalidHandle},
      // Far beyond anything a file holds, without wrapping round to zero.
      {ours, true, 0xFFFF'FFFF, 0xFFFF'FFFF, 0xFFFF'FFFF, dos_error::kLockViolation},
  };
  for (const Case& c : cases) {
    const int result =
        c.lock ? Lock(c.file, c.record_size, c.first, c.count) : Unlock(c.file, c.record_size, c.first, c.count);
    EXPECT_EQ(c.result, result) << (c.lock ? "lock " : "unlock ") << c.first << "+" << c.count << " of "
                                << c.record_size;
  }
  EXPECT_TRUE(t.files.Close(ours).ok());
}

TEST_F(SharingTest, WithoutSharingNothingIsLockedOrUnlocked) {
  ASSERT_EQ(0, other.Open(open_mode::kReadWrite | open_mode::kDenyNone));
  ASSERT_EQ(0, other.Lock(kUserOnSize, 0, 1));
  const FileHandle ours = Open(open_mode::kReadWrite | open_mode::kDenyNone);
  // Taken while sharing is still on, so that there is a real lock for the later unlock to leave
  // alone.
  ASSERT_EQ(0, Lock(ours, kUserOnSize, 5, 1));

  state.files.SharePresent = false;
  // The other node holds record 0, so a lock really tried would answer 33; 0 shows that the host
  // was not asked.
  EXPECT_EQ(0, Lock(ours, kUserOnSize, 0, 1)) << "not even tried";
  EXPECT_EQ(0, Lock(ours, kUserOnSize, 8, 1));
  EXPECT_EQ(0, other.Lock(kUserOnSize, 8, 1)) << "nothing was locked";
  EXPECT_EQ(0, Unlock(ours, kUserOnSize, 5, 1));
  EXPECT_EQ(33, other.Lock(kUserOnSize, 5, 1)) << "nothing was unlocked";
  EXPECT_TRUE(t.files.Close(ours).ok());
}

// A record another node is writing is waited for about a second at most;
// one nobody holds is taken at once, and readers share.
TEST_F(SharingTest, AHeldRecordIsWaitedForBrieflyThenGoneOnWithout) {
  // 0x42 is read and write, denying nothing, so its lock is exclusive; our 0x40 below is read
  // only, so our holds are shared.
  ASSERT_EQ(other.Open(0x42), 0);
  ASSERT_EQ(other.Lock(kUserOnSize, 3, 1), 0);
  const FileHandle file = Open(0x40);
  const std::uint64_t third = 3 * std::uint64_t{kUserOnSize};

  EXPECT_FALSE(HoldRange(state, file, third, kUserOnSize));
  int waited = 0;
  // Adds up the sleeps asked of the fake waiter, so the test itself takes no second. The pauses of
  // 2 ms come to 1000 ms; the upper bound leaves a little room.
  for (const FakeWaiter::Call& call : t.waiter.calls) waited += call.timeout_ms;
  EXPECT_GE(waited, kRecordHoldWaitMs);
  EXPECT_LE(waited, kRecordHoldWaitMs + 10);

  // Cleared so that the next check sees just the sleeps of the next hold.
  t.waiter.calls.clear();
  EXPECT_TRUE(HoldRange(state, file, third + kUserOnSize, kUserOnSize)) << "the next record is free";
  EXPECT_TRUE(t.waiter.calls.empty());
  ReleaseRange(state, file, third + kUserOnSize, kUserOnSize);

  ASSERT_EQ(other.Unlock(kUserOnSize, 3, 1), 0);
  EXPECT_TRUE(HoldRange(state, file, third, kUserOnSize));
  // Opening again closes the read and write handle first, so the lock that follows is a reader's
  // and can share the range we hold.
  ASSERT_EQ(other.Open(0x40), 0);
  EXPECT_EQ(other.Lock(kUserOnSize, 3, 1), 0) << "two readers share the record";
  ReleaseRange(state, file, third, kUserOnSize);
  (void)t.files.Close(file);
}

}  // namespace
}  // namespace tiva
