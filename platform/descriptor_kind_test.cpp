#include "platform/descriptor_kind.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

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

TEST(DescriptorKindTest, AFileOrADeviceThatIsNoTerminalIsNamedAsNoConnection) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int folder = open("/", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_device, 0);
  EXPECT_EQ(NotAConnection(pair[0]), "");
  EXPECT_EQ(NotAConnection(-1), "") << "a closed number is told when it is opened";
  EXPECT_EQ(NotAConnection(null_device), "descriptor " + std::to_string(null_device) +
                                             " is the device /dev/null, which is no terminal, not a connection to a "
                                             "caller");
  char name[] = "/tmp/tiva-descriptor-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  EXPECT_EQ(NotAConnection(file),
            "descriptor " + std::to_string(file) + " is the file " + name + ", not a connection to a caller");
  unlink(name);
  close(file);
  EXPECT_EQ(NotAConnection(folder),
            "descriptor " + std::to_string(folder) + " is the folder /, not a connection to a caller");
  close(pair[0]);
  close(pair[1]);
  close(null_device);
  close(folder);
}

}  // namespace
}  // namespace tiva
