/*
 * Checks each kind against real descriptors: a socket pair, a pipe, a negative number and a number
 * just closed.
 */
#include "platform/descriptor_kind.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(DescriptorKindTest, TellsSocketsFromOtherDescriptorsAndClosedNumbers) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_EQ(DescriptorKindOf(pair[0]), DescriptorKind::kSocket);
  EXPECT_EQ(DescriptorKindOf(pipe_ends[0]), DescriptorKind::kOther);
  EXPECT_EQ(DescriptorKindOf(-1), DescriptorKind::kClosed);
  // Nothing may be opened between the close and the check, since the system could reuse the
  // number.
  const int closed = pair[1];
  close(pair[1]);
  EXPECT_EQ(DescriptorKindOf(closed), DescriptorKind::kClosed);
  close(pair[0]);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
}  // namespace tiva
