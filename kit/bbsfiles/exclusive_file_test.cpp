/*
 * Checks ReplaceFileExclusively on files in a temporary directory: plain rewrites, a file held by
 * another handle, and injected write and close errors. FaultyFiles sits between the state and the
 * platform's files, recording the calls under test, while the tests open their competing handles
 * on t.files directly. Time is read from the test clock, so waits can be checked to the
 * millisecond.
 */
#include "kit/bbsfiles/exclusive_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class ExclusiveFileTest : public ::testing::Test {
 protected:
  // The function looks up platform.files on each call, so swapping it after the state is built
  // still takes effect.
  ExclusiveFileTest() { t.platform.files = &files; }
  // `files` is destroyed before `t`, so the platform must not be left pointing at it.
  ~ExclusiveFileTest() override { t.platform.files = &t.files; }

  std::int64_t Now() { return t.clock.MonotonicMilliseconds(); }

  TestPlatform t;
  FaultyFiles files{t.files};
  HookedDoorState state{t.platform};
  TempDir dir;
};

TEST_F(ExclusiveFileTest, TheFileHoldsExactlyTheNewContent) {
  struct Case {
    std::optional<std::string> before;  // nothing: no file yet
    std::string content;
  };
  // The long old content shows that no tail survives a shorter rewrite, and the last case that
  // empty content still empties the file.
  const Case cases[] = {
      {std::nullopt, "3\r\n"},
      {"a much longer old content\r\nand a second line\r\n", "2\r\n"},
      {"", "text\r\n"},
      {"old", ""},
  };
  for (const Case& c : cases) {
    if (c.before) dir.Write("Node.Dat", *c.before);
    EXPECT_TRUE(ReplaceFileExclusively(state, dir.Path("Node.Dat"), c.content).ok()) << c.content;
    EXPECT_EQ(dir.Read("Node.Dat"), c.content) << "before: " << c.before.value_or("(none)");
    (void)t.files.Delete(dir.Path("Node.Dat"));
  }
}

TEST_F(ExclusiveFileTest, TheFileIsOpenedForWritingWithEveryoneElseKeptOut) {
  ASSERT_TRUE(ReplaceFileExclusively(state, dir.Path("Node.Dat"), "x").ok());
  ASSERT_EQ(files.openings.size(), 1u);
  // Spelled as a number so that a changed kExclusiveWriteMode fails here.
  EXPECT_EQ(files.openings[0].mode, 0x11);
}

TEST_F(ExclusiveFileTest, AFileOthersKeepOpenIsWaitedForAboutASecondAndLeftWhole) {
  // Any other open, even one that only reads and lets everyone in, keeps
  // the rewrite out.
  for (const std::uint8_t holder_mode : {std::uint8_t{0x40}, std::uint8_t{0x20}, std::uint8_t{0x42}}) {
    dir.Write("Node.Dat", "held\r\n");
    // 0x40 reads and denies nothing, 0x20 reads and denies writing, 0x42 reads and writes and
    // denies nothing.
    const IoValue<FileHandle> holder = t.files.Open(dir.Path("Node.Dat"), holder_mode);
    ASSERT_TRUE(holder.ok());
    const std::int64_t start = Now();
    const std::size_t waits_before = t.waiter.calls.size();
    // Access denied on a file that exists counts as held, so the open is retried until the limit
    // is used up.
    EXPECT_EQ(ReplaceFileExclusively(state, dir.Path("Node.Dat"), "new\r\n").error, dos_error::kAccessDenied);
    EXPECT_EQ(Now() - start, kExclusiveWaitLimitMs) << "holder mode " << int{holder_mode};
    // Sleeps of 50 ms make about twenty in a second; the bound only rules out a few long ones.
    EXPECT_GT(t.waiter.calls.size() - waits_before, 5u) << "several short sleeps, not one long one";
    EXPECT_EQ(dir.Read("Node.Dat"), "held\r\n") << "nothing is cut while another holds it";
    // The holder has to go before the next round writes the file afresh.
    ASSERT_TRUE(t.files.Close(holder.value).ok());
  }
}

TEST_F(ExclusiveFileTest, AFileLetGoDuringTheWaitIsWritten) {
  dir.Write("Node.Dat", "held\r\n");
  const IoValue<FileHandle> holder = t.files.Open(dir.Path("Node.Dat"), 0x40);
  ASSERT_TRUE(holder.ok());
  int waits = 0;
  // Runs during each wait and lets go of the file on the third, so the next try to open it
  // succeeds.
  t.waiter.on_wait = [&] {
    if (++waits == 3) {
      // A failing ASSERT here leaves only the lambda, not the test.
      ASSERT_TRUE(t.files.Close(holder.value).ok());
    }
  };
  EXPECT_TRUE(ReplaceFileExclusively(state, dir.Path("Node.Dat"), "new\r\n").ok());
  EXPECT_EQ(dir.Read("Node.Dat"), "new\r\n");
  EXPECT_EQ(waits, 3);
  EXPECT_LT(Now(), kExclusiveWaitLimitMs);
}

TEST_F(ExclusiveFileTest, FailuresThatCannotMendThemselvesAreNotWaitedFor) {
  // A missing directory is not among the refusals that another open can cause, so the first error
  // is returned at once.
  EXPECT_EQ(ReplaceFileExclusively(state, dir.Path("missing/Node.Dat"), "x").error, dos_error::kPathNotFound);
  EXPECT_EQ(Now(), 0);
  EXPECT_TRUE(t.waiter.calls.empty());
}

TEST_F(ExclusiveFileTest, WriteAndCloseErrorsAreReported) {
  struct Case {
    int write_error, close_error, expected;
  };
  // When both steps fail, the write's error is the one returned, as the last case shows.
  constexpr Case kCases[] = {
      {dos_error::kDiskWriteError, 0, dos_error::kDiskWriteError},
      {0, dos_error::kDiskWriteError, dos_error::kDiskWriteError},
      {dos_error::kAccessDenied, dos_error::kDiskWriteError, dos_error::kAccessDenied},
  };
  for (const Case& c : kCases) {
    // Both errors are set in every round, so none is carried over from the case before.
    files.write_error = c.write_error;
    files.close_error = c.close_error;
    const int closes_before = files.closes;
    EXPECT_EQ(ReplaceFileExclusively(state, dir.Path("Node.Dat"), "x").error, c.expected)
        << "write " << c.write_error << ", close " << c.close_error;
    // A handle left open after a failed write would go on keeping everyone else out.
    EXPECT_EQ(files.closes - closes_before, 1) << "the file is closed whatever happened";
  }
}

}  // namespace
}  // namespace tiva
