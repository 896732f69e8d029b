// key_wait_bench.cpp — what a door costs while it waits for a key, and how
// soon it sees a key the caller sends: a started door with its caller on a
// real socket, the real clock and the real poll() waiter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/started_door_testing.h"
#include "kit/input/key_input.h"
#include "platform/poll_waiter.h"
#include "platform/system_clock.h"

namespace tiva {
namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Ten seconds in WaitKey with nothing typed; the caller's key then ends the
// wait. Reports the CPU share of one core used meanwhile.
void BM_IdleWaitForKey(benchmark::State& state) {
  SystemClock clock;
  PollWaiter waiter;
  StartedDoor door(&clock, &waiter);
  const int caller = door.CallerEnd();
  for (auto _ : state) {
    std::thread typist([caller] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      (void)send(caller, "k", 1, MSG_NOSIGNAL);
    });
    const double cpu_before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::uint8_t key = WaitKey(door.state());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu_before;
    typist.join();
    if (key != 'k') state.SkipWithError("the wrong key came back");
    state.counters["cpu_percent_of_one_core"] = cpu / wall * 100.0;
    state.counters["wait_seconds"] = wall;
  }
}
BENCHMARK(BM_IdleWaitForKey)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The delay from a key arriving on the caller's line to WaitKey returning
// it, while the door sleeps between ticks.
void BM_CallerKeyLatency(benchmark::State& state) {
  SystemClock clock;
  PollWaiter waiter;
  StartedDoor door(&clock, &waiter);
  const int caller = door.CallerEnd();
  std::vector<double> delays;
  for (auto _ : state) {
    std::chrono::steady_clock::time_point sent;
    std::thread typist([&] {
      // Let the door settle into its sleep first.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sent = std::chrono::steady_clock::now();
      (void)send(caller, "k", 1, MSG_NOSIGNAL);
    });
    (void)WaitKey(door.state());
    const auto got = std::chrono::steady_clock::now();
    typist.join();
    delays.push_back(std::chrono::duration<double, std::milli>(got - sent).count());
  }
  std::sort(delays.begin(), delays.end());
  state.counters["median_ms"] = delays[delays.size() / 2];
  state.counters["max_ms"] = delays.back();
  state.counters["tick_ms"] = 54.9;
}
BENCHMARK(BM_CallerKeyLatency)->Iterations(100)->UseRealTime();

}  // namespace
}  // namespace tiva
