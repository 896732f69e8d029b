// display_file_bench.cpp — ANSI screens shown as the door shows its own
// display file (stop key space, no paging) to a caller on a real socket,
// next to `cat` of the same file to the same kind of socket and a plain
// copy in this process, in one run: the ratios say what the kit's output path costs. Times run from
// the start of the sending to the last byte's arrival at the caller.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::size_t kMegabyte = 1 << 20;

// Lines of ANSI art: a colour per line, shaded blocks, a reset.
std::string AnsiScreen(std::size_t size) {
  const char blocks[] = {'\xDB', '\xB2', '\xB1', '\xB0', ' '};
  std::string screen;
  for (int line = 0; screen.size() < size; ++line) {
    screen += "\x1b[0;1;3" + std::to_string(1 + line % 7) + "m";
    for (int i = 0; i < 70; ++i) screen += blocks[(line + i) % 5];
    screen += "\x1b[0m\r\n";
  }
  screen.resize(size);
  return screen;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The file copied to a socket the way `cat` would: big reads, whole writes.
// The seconds until the caller had it all, or a negative number when the
// copy failed.
double PlainCopy(const std::string& path, std::size_t size) {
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
  const std::uint64_t received = drain.Finish();
  return failed || received != size ? -1.0 : std::chrono::duration<double>(drain.Last() - start).count();
}

// The file sent by `cat` itself, started with the socket as its standard
// output: the seconds from the start until the caller had it all, or a
// negative number when that failed.
double CatToSocket(const std::string& path, std::size_t size) {
  SocketPair pair;
  Drain drain(pair.fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair.fds[0], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pair.fds[1]);
  std::string program = "/bin/cat";
  std::string argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pair.fds[0]);
  int status = 0;
  if (spawned) waitpid(pid, &status, 0);
  const std::uint64_t received = drain.Finish();
  if (!spawned || status != 0 || received != size) return -1.0;
  return std::chrono::duration<double>(drain.Last() - start).count();
}

// The processor time this thread has used, in seconds.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Shown {
  bool ok = false;
  double call_cpu_seconds = 0;   // the door's own work in it
  double call_seconds = 0;       // DisplayFile, from its call to its return
  double at_caller_seconds = 0;  // from the call to the last byte at the caller
};

// What waits for the display to start: nothing, or a key the caller typed
// that is no stop key.
enum class Waiting { kNothing, kOtherKey };

Shown ShowThroughDoor(benchmark::State& state, const std::string& path, std::size_t size, Waiting waiting) {
  static SystemClock clock;
  static PollWaiter waiter;
  StartedDoor door(&clock, &waiter);
  door.DiscardStartOutput();
  if (waiting == Waiting::kOtherKey) (void)send(door.CallerEnd(), "x", 1, MSG_NOSIGNAL);
  Drain drain(door.CallerEnd());
  Shown shown;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ThreadCpuSeconds();
  std::uint8_t result = kDisplayNotFound;
  try {
    result = DisplayFile(door.state(), path, " ", Paging::kOff);
  } catch (const ProgramEnd& end) {
    state.SkipWithError(("the door ended with code " + std::to_string(end.code)).c_str());
    return shown;
  }
  // The display ends once the modem (the socket) has sent it all.
  shown.call_seconds = Seconds(start);
  shown.call_cpu_seconds = ThreadCpuSeconds() - cpu_start;
  door.HangUp();
  const std::uint64_t received = drain.Finish();
  if (result != kDisplayShown || received != size) {
    state.SkipWithError(("the caller got " + std::to_string(received) + " bytes of " + std::to_string(size) +
                         ", the display gave " + std::to_string(result))
                            .c_str());
    return shown;
  }
  shown.at_caller_seconds = std::chrono::duration<double>(drain.Last() - start).count();
  shown.ok = true;
  return shown;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A megabyte, once: the ratio to the plain copy of the same file.
void BM_DisplayFileAgainstPlainCopy(benchmark::State& state) {
  TempDir dir;
  dir.Write("BIG.ANS", AnsiScreen(kMegabyte));
  const std::string path = dir.Path("BIG.ANS");
  for (auto _ : state) {
    const double plain_seconds = PlainCopy(path, kMegabyte);
    const double cat_seconds = CatToSocket(path, kMegabyte);
    if (plain_seconds <= 0 || cat_seconds <= 0) {
      state.SkipWithError("the plain copy failed");
      return;
    }
    const Shown shown = ShowThroughDoor(state, path, kMegabyte, Waiting::kNothing);
    if (!shown.ok) return;
    state.counters["cat_ms"] = cat_seconds * 1e3;
    state.counters["plain_ms"] = plain_seconds * 1e3;
    state.counters["display_ms"] = shown.at_caller_seconds * 1e3;
    state.counters["call_ms"] = shown.call_seconds * 1e3;
    state.counters["call_cpu_ms"] = shown.call_cpu_seconds * 1e3;
    state.counters["x_slower_than_cat"] = shown.at_caller_seconds / cat_seconds;
    state.counters["x_slower_than_plain"] = shown.at_caller_seconds / plain_seconds;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMegabyte));
}
BENCHMARK(BM_DisplayFileAgainstPlainCopy)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A screenful of 10 KB, many times: the medians of the time until the
// caller has the last byte, and of the whole DisplayFile call (which also waits for the
// socket to be empty), against the plain copy.
void BM_SmallDisplayAgainstPlainCopy(benchmark::State& state) {
  constexpr std::size_t kSize = 10 * 1024;
  TempDir dir;
  dir.Write("SMALL.ANS", AnsiScreen(kSize));
  const std::string path = dir.Path("SMALL.ANS");
  std::vector<double> plain;
  std::vector<double> cat;
  std::vector<double> shown_at_caller;
  std::vector<double> calls;
  for (auto _ : state) {
    plain.push_back(PlainCopy(path, kSize));
    cat.push_back(CatToSocket(path, kSize));
    if (plain.back() <= 0 || cat.back() <= 0) {
      state.SkipWithError("the plain copy failed");
      return;
    }
    const Shown shown = ShowThroughDoor(state, path, kSize, Waiting::kNothing);
    if (!shown.ok) return;
    shown_at_caller.push_back(shown.at_caller_seconds);
    calls.push_back(shown.call_seconds);
  }
  state.counters["cat_ms"] = Median(cat) * 1e3;
  state.counters["plain_ms"] = Median(plain) * 1e3;
  state.counters["display_ms"] = Median(shown_at_caller) * 1e3;
  state.counters["call_ms"] = Median(calls) * 1e3;
  state.counters["x_slower_than_cat"] = Median(shown_at_caller) / Median(cat);
  state.counters["x_slower_than_plain"] = Median(shown_at_caller) / Median(plain);
}
BENCHMARK(BM_SmallDisplayAgainstPlainCopy)->Iterations(21)->UseRealTime()->Unit(benchmark::kMillisecond);

// A long display with and without a key waiting that is not a stop key:
// the key is taken and lost at once, and must cost nothing after that.
double seconds_without_key = 0;

void BM_LongDisplayWithKeyWaiting(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0)) * kMegabyte;
  const Waiting waiting = state.range(1) == 0 ? Waiting::kNothing : Waiting::kOtherKey;
  TempDir dir;
  dir.Write("LONG.ANS", AnsiScreen(size));
  for (auto _ : state) {
    const Shown shown = ShowThroughDoor(state, dir.Path("LONG.ANS"), size, waiting);
    if (!shown.ok) return;
    state.counters["display_MB_per_s"] = static_cast<double>(size) / shown.call_seconds / 1e6;
    if (waiting == Waiting::kNothing) {
      seconds_without_key = shown.call_seconds;
    } else if (seconds_without_key > 0) {
      state.counters["x_slower_than_without_key"] = shown.call_seconds / seconds_without_key;
    }
  }
}
BENCHMARK(BM_LongDisplayWithKeyWaiting)
    ->ArgNames({"MB", "key"})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiva
