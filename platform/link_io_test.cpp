/*
 * Runs WriteBounded() against real sockets, pipes and a pseudo-terminal, with a reader thread,
 * with nobody reading, or with the other end closed. The descriptors are left in blocking mode on
 * purpose, so a write() handed too much would hang the test instead of passing unnoticed. Each
 * test checks the result code and, where it matters, the time taken, the count written and the
 * bytes that came out at the far end.
 */
#include "platform/link_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tiva {
namespace {

using Steady = std::chrono::steady_clock;

// Far below kSendBoundMs, so that the tests which run into the bound finish quickly.
constexpr int kBoundMs = 100;

// i * 7 alone would repeat every 256 bytes and hide a lost or doubled block of that size. The
// second term shifts the pattern by one every 251 bytes: byte 0 is 0, but byte 256 is 1792 + 1,
// which is 1 after the cast.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Reads `fd` on a thread until end of stream, `chunk` bytes at a time with
// `pause` between reads (a slow line when the pause is long).
class Reader {
 public:
  // The thread starts here and uses `fd` until read() returns 0 or fails. The write end must
  // therefore be closed before Finish(), or the join would wait for ever.
  Reader(int fd, std::size_t chunk, std::chrono::milliseconds pause)
      : thread_([this, fd, chunk, pause] {
          std::vector<char> buffer(chunk);
          for (;;) {
            const ssize_t n = read(fd, buffer.data(), buffer.size());
            if (n <= 0) return;
            got_.insert(got_.end(), buffer.begin(), buffer.begin() + n);
            std::this_thread::sleep_for(pause);
          }
        }) {}
  // Waits for the end of stream; everything read.
  std::vector<std::uint8_t> Finish() {
    thread_.join();
    return got_;
  }

 private:
  // Declared before thread_ because members are built in this order: the vector must exist before
  // the thread that appends to it starts.
  std::vector<std::uint8_t> got_;
  std::thread thread_;
};

struct Descriptors {
  int fds[2] = {-1, -1};
  ~Descriptors() {
    for (int& fd : fds) Close(fd);
  }
  // Takes the descriptor by reference and sets it to -1, so one closed early by a test is not
  // closed again by the destructor.
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

TEST(WriteBounded, ASocketTakesEverythingAReaderReads) {
  Descriptors s;
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s.fds));
  const std::vector<std::uint8_t> bytes = Pattern(1 << 20);
  Reader reader(s.fds[1], 65536, std::chrono::milliseconds(0));
  std::size_t written = 0;
  EXPECT_EQ(LinkWrite::kSent, WriteBounded(s.fds[0], true, bytes, WriteGoal::kAll, kBoundMs, written));
  EXPECT_EQ(bytes.size(), written);
  Descriptors::Close(s.fds[0]);
  EXPECT_EQ(bytes, reader.Finish());
}

TEST(WriteBounded, SomeStopsWhenTheSocketIsFullAllWaitsThenGivesUp) {
  Descriptors s;
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s.fds));
  const std::vector<std::uint8_t> bytes = Pattern(4 << 20);  // far more than a socket holds
  std::size_t written = 0;
  auto start = Steady::now();
  EXPECT_EQ(LinkWrite::kSent, WriteBounded(s.fds[0], true, bytes, WriteGoal::kSome, kBoundMs, written));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, bytes.size());
  EXPECT_LT(Steady::now() - start, std::chrono::milliseconds(kBoundMs)) << "kSome does not wait for room";

  start = Steady::now();
  // The socket is still full from the call above and nobody reads it, so this one waits out the
  // whole bound before giving up.
  EXPECT_EQ(LinkWrite::kTimedOut, WriteBounded(s.fds[0], true, bytes, WriteGoal::kAll, kBoundMs, written));
  const auto took = Steady::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(kBoundMs));
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(WriteBounded, ASlowReaderThatKeepsReadingIsNotGivenUp) {
  Descriptors s;
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s.fds));
  const int small = 4096;
  ASSERT_EQ(0, setsockopt(s.fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small));
  ASSERT_EQ(0, setsockopt(s.fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small));
  // Much longer than the bound in all, but never a bound's time without
  // taking something.
  const std::vector<std::uint8_t> bytes = Pattern(48 * 1024);
  // At most 4096 bytes per read and 10 ms after each make at least 12 reads and 120 ms of pauses
  // for 48 KiB, more than the bound of 100 ms. Each gap is far shorter, and the deadline starts
  // afresh whenever bytes are taken.
  Reader reader(s.fds[1], 4096, std::chrono::milliseconds(kBoundMs / 10));
  std::size_t written = 0;
  const auto start = Steady::now();
  EXPECT_EQ(LinkWrite::kSent, WriteBounded(s.fds[0], true, bytes, WriteGoal::kAll, kBoundMs, written));
  EXPECT_GT(Steady::now() - start, std::chrono::milliseconds(kBoundMs)) << "the reader was not slow enough";
  Descriptors::Close(s.fds[0]);
  EXPECT_EQ(bytes, reader.Finish());
}

TEST(WriteBounded, ABlockingPipeNeverBlocksTheWriter) {
  Descriptors p;
  ASSERT_EQ(0, pipe2(p.fds, O_CLOEXEC));
  // With O_NONBLOCK set, the write size would not be limited to PIPE_BUF and the test would prove
  // nothing about blocking pipes.
  ASSERT_EQ(0, fcntl(p.fds[1], F_GETFL) & O_NONBLOCK);
  const std::vector<std::uint8_t> bytes = Pattern(1 << 20);  // far more than a pipe holds
  std::size_t written = 0;
  const auto start = Steady::now();
  EXPECT_EQ(LinkWrite::kTimedOut, WriteBounded(p.fds[1], false, bytes, WriteGoal::kAll, kBoundMs, written));
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(5));
  EXPECT_GT(written, 0u);

  // Read on the other end, everything goes, in order.
  Descriptors q;
  ASSERT_EQ(0, pipe2(q.fds, O_CLOEXEC));
  Reader reader(q.fds[0], 65536, std::chrono::milliseconds(0));
  EXPECT_EQ(LinkWrite::kSent, WriteBounded(q.fds[1], false, bytes, WriteGoal::kAll, kBoundMs, written));
  Descriptors::Close(q.fds[1]);
  EXPECT_EQ(bytes, reader.Finish());
}

TEST(WriteBounded, ABlockingTerminalNeverBlocksTheWriter) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, grantpt(master));
  ASSERT_EQ(0, unlockpt(master));
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  // A terminal is handed one byte per write(), since poll() may report room for no more than that.
  const std::vector<std::uint8_t> bytes = Pattern(1 << 20);
  std::size_t written = 0;
  const auto start = Steady::now();
  // Nobody reads the master: the terminal fills up.
  EXPECT_EQ(LinkWrite::kTimedOut, WriteBounded(slave, false, bytes, WriteGoal::kAll, kBoundMs, written));
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(5));
  close(slave);
  close(master);
}

TEST(WriteBounded, APipeWithoutAReaderEndsWithoutASignal) {
  Descriptors p;
  ASSERT_EQ(0, pipe2(p.fds, O_CLOEXEC));
  // With no reader left, poll() reports an error on the write end, and the call returns before it
  // reaches write().
  Descriptors::Close(p.fds[0]);
  const std::vector<std::uint8_t> bytes = Pattern(10);
  std::size_t written = 0;
  // A SIGPIPE would end the test program here.
  EXPECT_EQ(LinkWrite::kEnded, WriteBounded(p.fds[1], false, bytes, WriteGoal::kAll, kBoundMs, written));
  EXPECT_EQ(0u, written);
}

TEST(WriteBounded, ASocketWhosePeerHasGoneEnds) {
  Descriptors s;
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s.fds));
  Descriptors::Close(s.fds[1]);
  const std::vector<std::uint8_t> bytes = Pattern(10);
  std::size_t written = 0;
  // Here send() itself fails, and MSG_NOSIGNAL turns what would be a SIGPIPE into an error code.
  EXPECT_EQ(LinkWrite::kEnded, WriteBounded(s.fds[0], true, bytes, WriteGoal::kAll, kBoundMs, written));
}

}  // namespace
}  // namespace tiva
