#include "platform/poll_waiter.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/signals.h"
#include "platform/testing/in_child.h"

namespace tiva {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class PollWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, pipe(fds_)); }
  void TearDown() override {
    for (int& fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  // How long one wait on the pipe's read end took.
  milliseconds TimeWait(int timeout_ms) {
    const auto start = steady_clock::now();
    // The -1 comes first, so each timing also shows that a negative descriptor neither ends the
    // wait nor hides the one after it.
    const int watched[] = {-1, fds_[0]};
    waiter_.WaitForInput(watched, timeout_ms);
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  }
  int fds_[2] = {-1, -1};
  PollWaiter waiter_;
};

TEST_F(PollWaiterTest, ReturnsAtOnceWhenInputWaits) {
  ASSERT_EQ(1, write(fds_[1], "x", 1));
  EXPECT_LT(TimeWait(10'000), milliseconds(2'000));
}

TEST_F(PollWaiterTest, TreatsAHangUpAsReady) {
  close(fds_[1]);
  // Marks the end as closed, so that TearDown does not close the number a second time.
  fds_[1] = -1;
  EXPECT_LT(TimeWait(10'000), milliseconds(2'000));
}

TEST_F(PollWaiterTest, SleepsUntilTheTimeoutWithoutInput) {
  const milliseconds waited = TimeWait(60);
  // A little under the 60 asked for, since the measured time is cut down to whole milliseconds.
  EXPECT_GE(waited, milliseconds(55));
  EXPECT_LT(waited, milliseconds(2'000));
}

// A wait for a fast reader's drain: it ends after its fraction of a
// millisecond, not a whole one (the shortest of a few runs, as a loaded
// machine may make any one of them late).
TEST_F(PollWaiterTest, SleepsLessThanAMillisecondWhenAskedTo) {
  std::chrono::microseconds shortest = std::chrono::seconds(1);
  for (int run = 0; run < 5; ++run) {
    const auto start = steady_clock::now();
    const int watched[] = {fds_[0]};
    waiter_.WaitForInputMicroseconds(watched, 200);
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(steady_clock::now() - start);
    EXPECT_GE(waited, std::chrono::microseconds(200));
    shortest = std::min(shortest, waited);
  }
  EXPECT_LT(shortest, std::chrono::microseconds(900));
}

// The door's sleeps may be long (until a minute is counted): a hang-up
// that came just before one must not wait for its end.
TEST(PollWaiterSignalTest, AHangupThatCameBeforeTheSleepEndsItAtOnce) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              raise(SIGHUP);
              int fds[2];
              if (pipe(fds) != 0) return 1;
              PollWaiter waiter;
              const int watched[] = {fds[0]};
              const auto start = steady_clock::now();
              waiter.WaitForInput(watched, 60'000);
              if (steady_clock::now() - start > std::chrono::seconds(1)) return 2;
              // Seen: the ending's own waits sleep as asked.
              const auto again = steady_clock::now();
              waiter.WaitForInput(watched, 100);
              return steady_clock::now() - again >= milliseconds(90) ? 0 : 3;
            }));
}

// A handler that does nothing is still needed: an ignored signal would not interrupt poll, and the
// default action would end the process.
void IgnoreSignal(int) {}

TEST_F(PollWaiterTest, ASignalEndsTheWait) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // poll is never restarted, whatever the flags say
  ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

  const pthread_t waiting = pthread_self();
  std::thread signaller([waiting] {
    // Gives the main thread time to enter poll; a signal handled before that would not shorten the
    // wait.
    std::this_thread::sleep_for(milliseconds(50));
    // Aimed at one thread, since a signal sent to the whole process could be handled by this one
    // and leave the wait asleep.
    pthread_kill(waiting, SIGUSR1);
  });
  const milliseconds waited = TimeWait(10'000);
  signaller.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_LT(waited, milliseconds(5'000));
}

}  // namespace
}  // namespace tiva
