// display_file_bench.cpp — a megabyte of ANSI screen shown as the door
// shows its own display file (stop key space, no paging) to a caller on a
// real socket, next to a plain copy of the same file to the same kind of
// socket, in one run: the ratio says what the kit's output path costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/started_door_testing.h"
#include "kit/core/program_end.h"
#include "kit/text/display_file.h"
#include "platform/poll_waiter.h"
#include "platform/system_clock.h"

namespace tiva {
namespace {

constexpr std::size_t kScreenBytes = 1 << 20;

// Lines of ANSI art: a colour per line, shaded blocks, a reset.
std::string AnsiScreen() {
  const char blocks[] = {'\xDB', '\xB2', '\xB1', '\xB0', ' '};
  std::string screen;
  for (int line = 0; screen.size() < kScreenBytes; ++line) {
    screen += "\x1b[0;1;3" + std::to_string(1 + line % 7) + "m";
    for (int i = 0; i < 70; ++i) screen += blocks[(line + i) % 5];
    screen += "\x1b[0m\r\n";
  }
  screen.resize(kScreenBytes);
  return screen;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The file copied to a socket the way `cat` would: big reads, whole writes.
// The seconds taken, or a negative number when the copy failed.
double PlainCopy(const std::string& path) {
  SocketPair pair;
  Drain drain(pair.fds[1]);
  const auto start = std::chrono::steady_clock::now();
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool failed = file < 0;
  std::vector<char> buffer(65536);
  while (!failed) {
    const ssize_t got = read(file, buffer.data(), buffer.size());
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    for (ssize_t done = 0; done < got && !failed;) {
      const ssize_t n = write(pair.fds[0], buffer.data() + done, static_cast<std::size_t>(got - done));
      failed = n <= 0;
      if (!failed) done += n;
    }
  }
  if (file >= 0) close(file);
  close(pair.fds[0]);
  // The copy is done when the caller has it all.
  const std::uint64_t received = drain.Finish();
  const double seconds = Seconds(start);
  return failed || received != kScreenBytes ? -1.0 : seconds;
}

void BM_DisplayFileAgainstPlainCopy(benchmark::State& state) {
  TempDir dir;
  dir.Write("BIG.ANS", AnsiScreen());
  const std::string path = dir.Path("BIG.ANS");
  SystemClock clock;
  PollWaiter waiter;
  for (auto _ : state) {
    const double plain_seconds = PlainCopy(path);
    if (plain_seconds < 0) {
      state.SkipWithError("the plain copy failed");
      return;
    }

    StartedDoor door(&clock, &waiter);
    Drain drain(door.CallerEnd());
    const auto start = std::chrono::steady_clock::now();
    std::uint8_t result = kDisplayNotFound;
    try {
      result = DisplayFile(door.state(), path, " ", Paging::kOff);
    } catch (const ProgramEnd& end) {
      state.SkipWithError(("the door ended with code " + std::to_string(end.code)).c_str());
      return;
    }
    // The display ends once the modem (the socket) has sent it all.
    const double display_seconds = Seconds(start);
    door.HangUp();
    // The start-up's clear screen and status codes come before the file.
    if (result != kDisplayShown || drain.Finish() < kScreenBytes) {
      state.SkipWithError("the caller did not get the whole screen");
      return;
    }
    state.counters["plain_MB_per_s"] = kScreenBytes / plain_seconds / 1e6;
    state.counters["display_MB_per_s"] = kScreenBytes / display_seconds / 1e6;
    state.counters["x_slower_than_plain"] = display_seconds / plain_seconds;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kScreenBytes));
}
BENCHMARK(BM_DisplayFileAgainstPlainCopy)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiva
