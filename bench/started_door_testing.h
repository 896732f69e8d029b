// started_door_testing.h — what the benchmarks share: a socket pair standing for
// the caller's line, a thread that reads the caller's end, and a door
// started on a sample system with its remote caller on COM1 = fd:N.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/run/kit_init.h"
#include "kit/run/start_door.h"
#include "kit/term/link.h"
#include "kit/term/local_console.h"
#include "platform/serial_port_factory.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"
#include "tools/sample_system.h"

namespace tiva {

// Takes whatever is waiting on `fd` now, without waiting for more: what a
// door sent while it started, so that a measurement sees only what follows.
inline void DiscardWaiting(int fd) {
  char buffer[65536];
  while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
}

// The caller's side: a thread that takes everything sent until the
// connection closes, noting when the first and the last byte came.
class Drain {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Drain(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~Drain() {
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  // Waits for the end of the connection; the bytes taken in all.
  std::uint64_t Finish() {
    if (thread_.joinable()) thread_.join();
    return received_.load();
  }
  // After Finish: when the first and the last byte were taken.
  Clock::time_point First() const { return first_; }
  Clock::time_point Last() const { return last_; }

 private:
  void Run() {
    char buffer[65536];
    while (true) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      last_ = Clock::now();
      if (received_.load() == 0) first_ = last_;
      received_ += static_cast<std::uint64_t>(n);
    }
  }

  int fd_;
  std::atomic<std::uint64_t> received_{0};
  Clock::time_point first_{};
  Clock::time_point last_{};
  std::thread thread_;
};

struct SocketPair {
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
      std::perror("socketpair");
      std::abort();
    }
  }
  int fds[2] = {-1, -1};
};

// A started door on a sample system, with its remote ANSI caller on COM1 =
// fd:N, N being one end of a socket pair.
class StartedDoor {
 public:
  // A clock and a waiter given replace the test platform's clock and waiter by real ones, so
  // waits really sleep (for timing measurements).
  explicit StartedDoor(Clock* clock = nullptr, Waiter* waiter = nullptr) {
    if (clock != nullptr) t_.platform.clock = clock;
    if (waiter != nullptr) t_.platform.waiter = waiter;
    SampleSystemOptions options;
    options.remote = true;
    if (!WriteSampleSystem(dir_.path(), options).empty()) std::abort();
    t_.environment.Set("TIVA_DRIVE_C", dir_.path());
    t_.environment.Set("RA", "C:\\RA");
    t_.environment.Set("TIVA_COM1", "fd:" + std::to_string(pair_.fds[0]));
    t_.platform.open_serial_port = [this](int port) { return OpenSerialPortFromSettings(port, t_.environment); };
    const IoValue<std::string> start = t_.files.CurrentDirectory();
    if (!start.ok() || !t_.files.ChangeDirectory(dir_.path() + "/RA/NODE1").ok()) std::abort();
    original_dir_ = start.value;
    state_.output.StdOut = &local_;
    try {
      DetectEnvironment(state_);
      KitInit(state_);
      StartDoor(state_);
    } catch (const ProgramEnd& end) {
      std::fprintf(stderr, "the door ended while starting, code %d\n", end.code);
      std::abort();
    }
  }
  ~StartedDoor() { (void)t_.files.ChangeDirectory(original_dir_); }

  DoorState& state() { return state_; }
  TestPlatform& platform() { return t_; }
  int CallerEnd() const { return pair_.fds[1]; }
  // Sends what the start-up left in the link and takes it off the caller's
  // end, so that a measurement sees only what comes after.
  void DiscardStartOutput() {
    PushOutput(state_);
    DiscardWaiting(CallerEnd());
  }
  // Closes the door's side: the link's own descriptor and the one it was
  // handed, so the caller sees the end.
  void HangUp() {
    CloseLink(state_);
    close(pair_.fds[0]);
  }

 private:
  TempDir dir_;
  SocketPair pair_;
  TestPlatform t_;
  HookedDoorState state_{t_.platform};
  LocalConsole local_{state_};
  std::string original_dir_;
};

}  // namespace tiva
