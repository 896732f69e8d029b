#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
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

#include "platform/testing/in_child.h"

namespace tiva {
namespace {

// Every signal that ends the call the normal way instead of the process.
constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

void SetDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void (*Disposition(int sig))(int) {
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  return action.sa_handler;
}

TEST(SignalsTest, Dispositions) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              struct sigaction action {};
              sigaction(SIGPIPE, nullptr, &action);
              if (action.sa_handler != SIG_IGN) return 1;
              for (int sig : kEndingSignals) {
                sigaction(sig, nullptr, &action);
                if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) return 2;
                if (action.sa_flags & SA_RESTART) return 3;
              }
              sigaction(SIGWINCH, nullptr, &action);
              if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) return 5;
              if (action.sa_flags & SA_RESTART) return 6;
              return HangupSignalled() || TakeTerminalResized() ? 4 : 0;
            }));
}

TEST(SignalsTest, EndingSignalsAreOnlyNoted) {
  for (int sig : kEndingSignals) {
    EXPECT_EQ(0, InChild([sig] {
                InstallSignalHandlers();
                raise(sig);
                return HangupSignalled() ? 0 : 1;
              }))
        << strsignal(sig);
  }
}

// A shell starts a background job with SIGINT and SIGQUIT ignored; a BBS
// that ends such a door with one of them must still get its drop file.
TEST(SignalsTest, EndingSignalsStartedIgnoredAreTakenOver) {
  for (int sig : kEndingSignals) {
    EXPECT_EQ(0, InChild([sig] {
                SetDisposition(sig, SIG_IGN);
                InstallSignalHandlers();
                if (Disposition(sig) == SIG_IGN) return 1;
                raise(sig);
                return HangupSignalled() ? 0 : 2;
              }))
        << strsignal(sig);
  }
}

TEST(SignalsTest, InstallingTwiceKeepsTheHandlers) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              InstallSignalHandlers();
              raise(SIGINT);
              return HangupSignalled() ? 0 : 1;
            }));
}

// A resize comes while the door sleeps, and the screen must be drawn again
// at once; only the ending signals are a hang-up.
TEST(SignalsTest, EndingSignalsAndResizesWakeASleeper) {
  struct Case {
    int sig;
    bool hangup;
  };
  const Case cases[] = {{SIGHUP, true}, {SIGTERM, true}, {SIGINT, true}, {SIGQUIT, true}, {SIGWINCH, false}};
  for (const Case& c : cases) {
    const int sig = c.sig;
    EXPECT_EQ(0, InChild([sig, c] {
                InstallSignalHandlers();
                int fds[2];
                if (pipe2(fds, O_CLOEXEC) != 0) return 1;
                const pthread_t sleeper = pthread_self();
                std::atomic<bool> woken{false};
                std::thread sender([&] {
                  // Repeated, in case the first one comes before the read has begun;
                  // after a while a byte ends the read, so a failure cannot hang.
                  for (int i = 0; i < 100 && !woken; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    pthread_kill(sleeper, sig);
                  }
                  if (!woken) (void)!write(fds[1], "x", 1);
                });
                // A read on an empty pipe is restarted after a handler installed with
                // SA_RESTART and goes on sleeping.
                char byte = 0;
                const ssize_t got = read(fds[0], &byte, 1);
                const int error = errno;
                woken = true;
                sender.join();
                if (got != -1 || error != EINTR) return 2;
                if (HangupSignalled() != c.hangup) return 3;
                return TakeTerminalResized() == !c.hangup ? 0 : 4;
              }))
        << strsignal(sig);
  }
}

TEST(SignalsTest, AResizeIsTakenOnce) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              if (TakeTerminalResized()) return 1;
              raise(SIGWINCH);
              raise(SIGWINCH);
              if (!TakeTerminalResized()) return 2;
              if (TakeTerminalResized()) return 3;
              raise(SIGWINCH);
              return TakeTerminalResized() ? 0 : 4;
            }));
}

// A signal that came before the poll must not be slept through: the flag
// is looked at with the signals held back.
TEST(SignalsTest, APollAfterAHangupDoesNotSleep) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              raise(SIGTERM);
              int fds[2];
              if (pipe2(fds, O_CLOEXEC) != 0) return 1;
              pollfd p{fds[0], POLLIN, 0};
              const auto start = std::chrono::steady_clock::now();
              const int result = PollUnlessHangup(&p, 1, 5000);
              const int error = errno;
              if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return 2;
              return result == -1 && error == EINTR ? 0 : 3;
            }));
}

TEST(SignalsTest, APollWakesOnInputTimeOrAHangup) {
  EXPECT_EQ(0, InChild([] {
              InstallSignalHandlers();
              int fds[2];
              if (pipe2(fds, O_CLOEXEC) != 0) return 1;
              pollfd p{fds[0], POLLIN, 0};
              if (PollUnlessHangup(&p, 1, 10) != 0) return 2;
              if (write(fds[1], "x", 1) != 1) return 3;
              if (PollUnlessHangup(&p, 1, -1) != 1 || (p.revents & POLLIN) == 0) return 4;
              char byte;
              if (read(fds[0], &byte, 1) != 1) return 5;
              const pthread_t sleeper = pthread_self();
              std::thread sender([sleeper] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                pthread_kill(sleeper, SIGHUP);
              });
              const int result = PollUnlessHangup(&p, 1, 5000);
              const int error = errno;
              sender.join();
              if (result != -1 || error != EINTR) return 6;
              return HangupSignalled() ? 0 : 7;
            }));
}

}  // namespace
}  // namespace tiva
