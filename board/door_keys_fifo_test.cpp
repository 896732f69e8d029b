#include "board/door_keys_fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "platform/testing/temp_dir.h"

namespace tiva::board {
namespace {

// The program ignores SIGPIPE; so do these tests, where a write meets a
// FIFO whose reader has gone.
class DoorKeysFifoTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previous_); }

  std::string MakeFifo() {
    std::string path = dir_.Path("keys.fifo");
    EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
    return path;
  }

  // The FIFO opened the way the door opens TIVA_LOCAL_KEYS: for reading
  // and writing, without waiting.
  static int OpenAsTheDoor(const std::string& path) { return open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }

  static std::string ReadAll(int fd) {
    std::string got;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }

  TempDir dir_;

 private:
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(DoorKeysFifoTest, RefusesWhatIsNoDoorsKeyFifo) {
  dir_.Write("file", "x");
  dir_.MakeDir("dir");
  ASSERT_EQ(0, mkfifo(dir_.Path("unread.fifo").c_str(), 0600));
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", "No such file or directory"},
      {"file", "not a FIFO"},
      {"dir", "not a FIFO"},
      {"unread.fifo", "no door is reading it"},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const DoorKeysFifo::Opened opened = DoorKeysFifo::Open(dir_.Path(c.name));
    EXPECT_EQ(nullptr, opened.fifo) << c.name;
    EXPECT_EQ(0u, opened.error.find(dir_.Path(c.name) + ": ")) << opened.error;
    EXPECT_NE(std::string::npos, opened.error.find(c.reason)) << opened.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.name << " waited";
  }
  EXPECT_EQ("x", dir_.Read("file")) << "a file in its place is left as it was";
}

TEST_F(DoorKeysFifoTest, KeysReachTheDoorAsTheyWereSent) {
  const std::string path = MakeFifo();
  const int door = OpenAsTheDoor(path);
  ASSERT_GE(door, 0);
  DoorKeysFifo::Opened opened = DoorKeysFifo::Open(path);
  ASSERT_NE(nullptr, opened.fifo) << opened.error;
  opened.fifo->Send("\x1bn");
  opened.fifo->Send("\x1b[A");
  opened.fifo->Send(std::string_view("\0\xff", 2));
  EXPECT_EQ(std::string("\x1bn\x1b[A\0\xff", 7), ReadAll(door));
  EXPECT_FALSE(opened.fifo->DoorEnded());
  close(door);
}

TEST_F(DoorKeysFifoTest, ConsolesComingAndGoingNeverShowTheDoorAnEnd) {
  const std::string path = MakeFifo();
  const int door = OpenAsTheDoor(path);
  ASSERT_GE(door, 0);
  for (int attach = 0; attach < 3; ++attach) {
    DoorKeysFifo::Opened first = DoorKeysFifo::Open(path);
    DoorKeysFifo::Opened second = DoorKeysFifo::Open(path);
    ASSERT_NE(nullptr, first.fifo) << first.error;
    ASSERT_NE(nullptr, second.fifo) << second.error;
    first.fifo->Send("a");
    second.fifo->Send("b");
  }
  // Every console has closed its end: the door reads what they sent, then
  // finds the FIFO empty, not at its end (which would read as 0 bytes).
  EXPECT_EQ("ababab", ReadAll(door));
  char byte;
  EXPECT_EQ(-1, read(door, &byte, 1));
  EXPECT_EQ(EAGAIN, errno);
  close(door);
}

TEST_F(DoorKeysFifoTest, TheDoorsEndWakesAPollAndStopsTheKeys) {
  const std::string path = MakeFifo();
  const int door = OpenAsTheDoor(path);
  ASSERT_GE(door, 0);
  DoorKeysFifo::Opened opened = DoorKeysFifo::Open(path);
  ASSERT_NE(nullptr, opened.fifo) << opened.error;
  DoorKeysFifo& fifo = *opened.fifo;

  pollfd quiet{fifo.Descriptor(), fifo.WantedEvents(), 0};
  EXPECT_EQ(0, poll(&quiet, 1, 0)) << "nothing to report while the door reads";
  close(door);
  pollfd woken{fifo.Descriptor(), fifo.WantedEvents(), 0};
  ASSERT_EQ(1, poll(&woken, 1, 1000));
  fifo.OnPollResult(woken.revents);
  EXPECT_TRUE(fifo.DoorEnded());
  fifo.Send("late");  // neither blocks nor raises SIGPIPE
}

TEST_F(DoorKeysFifoTest, KeysWaitWhileTheDoorIsNotReading) {
  const std::string path = MakeFifo();
  const int door = OpenAsTheDoor(path);
  ASSERT_GE(door, 0);
  DoorKeysFifo::Opened opened = DoorKeysFifo::Open(path);
  ASSERT_NE(nullptr, opened.fifo) << opened.error;
  DoorKeysFifo& fifo = *opened.fifo;

  // Fill the FIFO to the brim, then queue more than may wait.
  const std::string filler(static_cast<std::size_t>(fcntl(door, F_GETPIPE_SZ)), 'f');
  ASSERT_EQ(static_cast<ssize_t>(filler.size()), write(fifo.Descriptor(), filler.data(), filler.size()));
  std::string expected = filler;
  const std::string piece(1000, 'k');
  for (std::size_t queued = 0; queued + piece.size() <= DoorKeysFifo::kMaxWaiting; queued += piece.size()) {
    fifo.Send(piece);
    expected += piece;
  }
  fifo.Send(piece);  // one too many: dropped
  EXPECT_EQ(POLLOUT, fifo.WantedEvents());

  // The door reads again: what waited follows, whole and in order.
  std::string got;
  for (int round = 0; round < 10 && got.size() < expected.size(); ++round) {
    got += ReadAll(door);
    pollfd p{fifo.Descriptor(), fifo.WantedEvents(), 0};
    if (poll(&p, 1, 100) > 0) fifo.OnPollResult(p.revents);
  }
  got += ReadAll(door);
  EXPECT_EQ(expected.size(), got.size());
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(0, fifo.WantedEvents());
  close(door);
}

}  // namespace
}  // namespace tiva::board
