#include "platform/key_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string_view>

namespace tiva {
namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(0, pipe2(fds, O_NONBLOCK | O_CLOEXEC));
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    CloseWriter();
  }
  void Write(std::string_view bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(write_end, bytes.data(), bytes.size()));
  }
  void CloseWriter() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
};

// The member order matters: `reader` is built from pipe.read_end, and its clock reads `now`.
struct KeyReaderPipeTest : ::testing::Test {
  Pipe pipe;
  std::int64_t now = 1000;
  KeyReader reader{pipe.read_end, [this] { return now; }};
};

TEST_F(KeyReaderPipeTest, KeysAsTheyArrive) {
  EXPECT_FALSE(reader.KeyWaiting());
  pipe.Write("a\x1b[A");
  ASSERT_TRUE(reader.KeyWaiting());
  EXPECT_EQ((Key{'a', 0}), reader.ReadKey());
  // Both keys came in with the first read; this call is answered from the queue.
  ASSERT_TRUE(reader.KeyWaiting());
  EXPECT_EQ((Key{0, 0x48}), reader.ReadKey());
  EXPECT_FALSE(reader.KeyWaiting());
}

TEST_F(KeyReaderPipeTest, SequenceSplitAcrossReads) {
  pipe.Write("\x1b");
  EXPECT_FALSE(reader.KeyWaiting());
  now += 10;
  pipe.Write("[1;3");
  EXPECT_FALSE(reader.KeyWaiting());
  now += 10;
  pipe.Write("P");
  ASSERT_TRUE(reader.KeyWaiting());
  EXPECT_EQ((Key{0, 0x68}), reader.ReadKey());
}

TEST_F(KeyReaderPipeTest, LoneEscapeAfterSilence) {
  EXPECT_EQ(-1, reader.MillisecondsToHeldKey());
  pipe.Write("\x1b");
  EXPECT_FALSE(reader.KeyWaiting());
  // Nothing else will wake a sleep for it: the reader says when it is due.
  EXPECT_EQ(kEscapeTimeoutMs, reader.MillisecondsToHeldKey());
  now += kEscapeTimeoutMs - 1;
  EXPECT_FALSE(reader.KeyWaiting());
  EXPECT_EQ(1, reader.MillisecondsToHeldKey());
  now += 1;
  ASSERT_TRUE(reader.KeyWaiting());
  EXPECT_EQ((Key{27, 0}), reader.ReadKey());
  EXPECT_FALSE(reader.KeyWaiting());
}

TEST_F(KeyReaderPipeTest, EndOfStreamStopsWatching) {
  pipe.Write("x\x1b");
  pipe.CloseWriter();
  // This call reads both bytes but not yet the end, which the next one finds because the queue is
  // empty again.
  ASSERT_TRUE(reader.KeyWaiting());
  EXPECT_EQ((Key{'x', 0}), reader.ReadKey());
  // The end of the stream completes the held-back ESC without waiting.
  ASSERT_TRUE(reader.KeyWaiting());
  EXPECT_EQ((Key{27, 0}), reader.ReadKey());
  EXPECT_FALSE(reader.KeyWaiting());
  EXPECT_TRUE(reader.Ended());
  std::vector<int> fds;
  reader.AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty());
}

TEST(KeyReaderTest, NoDescriptorNoKeys) {
  KeyReader reader(-1, [] { return std::int64_t{0}; });
  EXPECT_FALSE(reader.KeyWaiting());
  EXPECT_EQ(Key{}, reader.ReadKey());
  std::vector<int> fds;
  reader.AddWakeDescriptors(fds);
  EXPECT_TRUE(fds.empty());
}

}  // namespace
}  // namespace tiva
