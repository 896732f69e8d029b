// idle_doors_bench.cpp — what many doors cost the machine while each sits
// in a long pause: 250 started doors, each its own process with its caller
// on a real socket, the real clock and the real poll() waiter. Reports the
// share of one core they take together over ten seconds, how often each
// wakes, and the memory each holds of its own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/started_door_testing.h"
#include "kit/input/key_input.h"
#include "platform/poll_waiter.h"
#include "platform/system_clock.h"

namespace tiva {
namespace {

constexpr int kDoors = 250;
constexpr int kMeasureSeconds = 10;

// Runs in the child: a door that pauses far longer than the measurement.
[[noreturn]] void IdleDoor(int ready_fd) {
  SystemClock clock;
  PollWaiter waiter;
  StartedDoor door(&clock, &waiter);
  (void)write(ready_fd, "r", 1);
  close(ready_fd);
  PauseMs(door.state(), 60000);
  _exit(0);
}

// Nanoseconds a process has run on a processor (its scheduler statistics:
// exact, where utime and stime count whole clock ticks).
std::uint64_t CpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  std::uint64_t run_ns = 0;
  in >> run_ns;
  return run_ns;
}

// A "Name: value" line of a /proc file, as a number (kB or a count).
std::uint64_t ProcValue(pid_t pid, const std::string& file, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1));
  }
  return 0;
}

std::uint64_t Wakeups(pid_t pid) {
  return ProcValue(pid, "status", "voluntary_ctxt_switches") + ProcValue(pid, "status", "nonvoluntary_ctxt_switches");
}

void BM_IdleDoorsInALongPause(benchmark::State& state) {
  for (auto _ : state) {
    int ready[2];
    if (pipe(ready) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    std::vector<pid_t> doors;
    for (int i = 0; i < kDoors; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(ready[0]);
        IdleDoor(ready[1]);
      }
      if (pid > 0) doors.push_back(pid);
    }
    close(ready[1]);
    char byte = 0;
    int started = 0;
    while (started < static_cast<int>(doors.size()) && read(ready[0], &byte, 1) == 1) ++started;
    close(ready[0]);
    // Let the last ones settle into their pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::uint64_t cpu_before = 0;
    std::uint64_t wakes_before = 0;
    std::uint64_t pss_kb = 0;
    std::uint64_t private_kb = 0;
    std::uint64_t rss_kb = 0;
    for (const pid_t pid : doors) {
      cpu_before += CpuNanoseconds(pid);
      wakes_before += Wakeups(pid);
      pss_kb += ProcValue(pid, "smaps_rollup", "Pss");
      private_kb += ProcValue(pid, "smaps_rollup", "Private_Clean") + ProcValue(pid, "smaps_rollup", "Private_Dirty");
      rss_kb += ProcValue(pid, "smaps_rollup", "Rss");
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
    std::uint64_t cpu_after = 0;
    std::uint64_t wakes_after = 0;
    for (const pid_t pid : doors) {
      cpu_after += CpuNanoseconds(pid);
      wakes_after += Wakeups(pid);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const pid_t pid : doors) kill(pid, SIGKILL);
    for (const pid_t pid : doors) waitpid(pid, nullptr, 0);

    const double n = static_cast<double>(doors.size());
    const double cpu_seconds = static_cast<double>(cpu_after - cpu_before) / 1e9;
    state.counters["doors"] = n;
    state.counters["cpu_percent_of_one_core"] = cpu_seconds / wall * 100.0;
    state.counters["wakeups_per_s_each"] = static_cast<double>(wakes_after - wakes_before) / wall / n;
    state.counters["pss_kB_each"] = static_cast<double>(pss_kb) / n;
    state.counters["private_kB_each"] = static_cast<double>(private_kb) / n;
    state.counters["rss_kB_each"] = static_cast<double>(rss_kb) / n;
  }
}
BENCHMARK(BM_IdleDoorsInALongPause)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tiva
