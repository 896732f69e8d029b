/*
 * Checks the decoding of DOS open mode bytes against a table, then plays two opens of one
 * temporary file against each other within one process, first through their share modes and then
 * through record locks.
 */
#include "platform/share_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

TEST(ShareLockTest, DecodesDosOpenModes) {
  struct Case {
    std::uint8_t mode;
    int error;
    ShareMode decoded;
  };
  // 0x31, for example, splits into access 1 (write) and sharing 3 (deny read).
  constexpr Case kCases[] = {
      {0x00, 0, {true, false, false, false}},  // read, compatibility
      {0x02, 0, {true, true, false, false}},   // the kit's default
      {0x11, 0, {false, true, true, true}},    // write, deny all
      {0x12, 0, {true, true, true, true}},
      {0x20, 0, {true, false, false, true}},   // read, deny write
      {0x31, 0, {false, true, true, false}},   // write, deny read
      {0x42, 0, {true, true, false, false}},   // deny none
      {0xC0, 0, {true, false, false, false}},  // the inheritance bit is ignored
      {0x03, 12, {}},
      {0x07, 12, {}},
      {0x50, 12, {}},
      {0x70, 12, {}},
  };
  for (const Case& c : kCases) {
    const IoValue<ShareMode> mode = DecodeOpenMode(c.mode);
    EXPECT_EQ(c.error, mode.error) << std::hex << int{c.mode};
    // Rows that expect error 12 leave the decoded mode blank, so only successes compare it.
    if (c.error == 0) {
      EXPECT_EQ(c.decoded, mode.value) << std::hex << int{c.mode};
    }
  }
}

TEST(ShareLockTest, OpensOfOneFileSeeEachOther) {
  TempDir dir;
  dir.Write("f", "data");
  // Two separate opens are needed: a duplicated descriptor would share the first one's locks and
  // never conflict.
  const int first = open(dir.Path("f").c_str(), O_RDWR | O_CLOEXEC);
  const int second = open(dir.Path("f").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  constexpr LockAccess kBoth{true, true};
  const ShareMode deny_write = DecodeOpenMode(0x20).value;
  const ShareMode writer = DecodeOpenMode(0x42).value;
  EXPECT_TRUE(ClaimShareMode(first, deny_write, kBoth).ok());
  EXPECT_EQ(dos_error::kAccessDenied, ClaimShareMode(second, writer, kBoth).error);
  // Record locks are separate from the announcements of the opens.
  EXPECT_TRUE(LockRange(first, 0, 4, kBoth).ok());
  // Byte 3 is the last of the locked range [0, 4), so an overlap of one byte is refused.
  EXPECT_EQ(dos_error::kLockViolation, LockRange(second, 3, 1, kBoth).error);
  EXPECT_TRUE(UnlockRange(first, 0, 4).ok());
  EXPECT_TRUE(LockRange(second, 3, 1, kBoth).ok());
  // Closing the only descriptor of the first open drops its announcements, so the claim refused
  // above now succeeds.
  close(first);
  EXPECT_TRUE(ClaimShareMode(second, writer, kBoth).ok());
  close(second);
}

}  // namespace
}  // namespace tiva
