/*
 * Checks that transfers run to their end, carry on through ordinary signals and stop with EINTR
 * after a hang-up signal. The signal tests block a read or a write on a pipe while a second thread
 * interrupts it. If the signals do not end the transfer, that thread finally lets it complete, so
 * the byte count tells which of the two happened.
 */
#include "platform/whole_transfer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "platform/testing/in_child.h"

namespace tiva {
namespace {

// Does nothing, yet must be a real handler: an ignored signal would not interrupt a blocked call.
extern "C" void IgnoreSignal(int) {}

// Sends `signal` to the calling thread every 20 ms while it is blocked in
// `blocked`; after `rounds` signals `unblock` frees it, so a transfer that
// ignores the signals fails the check instead of hanging the test.
template <class Blocked>
auto WhileSignalled(int signal, int rounds, Blocked blocked, const std::function<void()>& unblock) {
  // Taken here because inside the sender pthread_self() would name the sender, and the signals
  // would miss the blocked call.
  const pthread_t target = pthread_self();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    for (int i = 0; i < rounds && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pthread_kill(target, signal);
    }
    if (!done) unblock();
  });
  const auto result = blocked();
  done = true;
  // The sender uses locals of this function by reference, so it has to finish before they go.
  // After the join no late signal can arrive either.
  sender.join();
  return result;
}

void InstallInterruptingHandler(int signal) {
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the read really is interrupted
  sigaction(signal, &action, nullptr);
}

TEST(WholeTransferTest, ReadsAndWritesEverything) {
  int fds[2];
  ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
  const std::uint8_t out[] = {'d', 'r', 'o', 'p'};
  EXPECT_EQ(4u, WriteWhole(fds[1], out).bytes);
  close(fds[1]);
  // Larger than the four bytes sent, so the read can finish only at the end of the pipe; that is
  // why the write end is closed first.
  std::uint8_t in[8] = {};
  const Transfer read = ReadWhole(fds[0], in);
  close(fds[0]);
  EXPECT_EQ(4u, read.bytes);  // the end of the pipe ends the read
  EXPECT_EQ(0, read.host_error);
  EXPECT_EQ(0, std::memcmp(in, out, 4));
}

TEST(WholeTransferTest, OtherSignalsDoNotEndARead) {
  // The number the body returns tells which check failed, and 0 means success. Ten signals 20 ms
  // apart interrupt the read for about 200 ms before the byte is written.
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              InstallInterruptingHandler(SIGUSR1);
              int fds[2];
              if (pipe2(fds, O_CLOEXEC) != 0) return 1;
              std::uint8_t byte = 0;
              // Only the byte written after the interruptions ends it.
              const Transfer read = WhileSignalled(
                  SIGUSR1, 10, [&] { return ReadWhole(fds[0], std::span(&byte, 1)); },
                  [&] { (void)!write(fds[1], "x", 1); });
              if (read.bytes != 1 || byte != 'x') return 2;
              return HangupSignalled() ? 3 : 0;
            }));
}

TEST(WholeTransferTest, AHangupEndsABlockedRead) {
  for (const int hangup : {SIGHUP, SIGTERM}) {
    EXPECT_EQ(0, InChild([hangup] {
                // Has to come before the first signal is sent, since SIGHUP and SIGTERM end a
                // process by default.
                InstallSignalHandlers();
                int fds[2];
                if (pipe2(fds, O_CLOEXEC) != 0) return 1;
                std::uint8_t byte = 0;
                const Transfer read = WhileSignalled(
                    hangup, 100, [&] { return ReadWhole(fds[0], std::span(&byte, 1)); },
                    [&] { (void)!write(fds[1], "x", 1); });
                // A byte here means the read outlasted the 100 signals, about two seconds, and was
                // ended by the write that unblocks it.
                if (read.bytes != 0) return 2;
                return read.host_error == EINTR ? 0 : 3;
              }))
        << hangup;
  }
}

TEST(WholeTransferTest, AHangupEndsABlockedWrite) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              int fds[2];
              if (pipe2(fds, O_CLOEXEC) != 0) return 1;
              // Fill the pipe, so that the next write blocks.
              (void)fcntl(fds[1], F_SETFL, O_NONBLOCK);
              const std::vector<std::uint8_t> chunk(4096, 'x');
              // Ends when the non-blocking pipe refuses a chunk; the blocking write below then
              // offers one of the same size and has to wait.
              while (write(fds[1], chunk.data(), chunk.size()) > 0) {
              }
              (void)fcntl(fds[1], F_SETFL, 0);
              const Transfer written = WhileSignalled(
                  SIGTERM, 100, [&] { return WriteWhole(fds[1], chunk); },
                  [&] {
                    // Emptying the pipe makes room, so a write that ignored the signals completes
                    // its chunk and is reported as 2.
                    std::vector<std::uint8_t> sink(1 << 20);
                    (void)!read(fds[0], sink.data(), sink.size());
                  });
              if (written.bytes == chunk.size()) return 2;
              return written.host_error == EINTR ? 0 : 3;
            }));
}

}  // namespace
}  // namespace tiva
