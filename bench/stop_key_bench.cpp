// stop_key_bench.cpp — how much of a display still reaches a caller after
// the caller pressed the stop key: at full speed, and on a line that takes
// 10 KB a second. The key is sent once 256 KB of the display has arrived;
// what arrives after it is the overrun.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "bench/started_door_testing.h"
#include "kit/core/program_end.h"
#include "kit/text/display_file.h"
#include "platform/poll_waiter.h"
#include "platform/system_clock.h"

namespace tiva {
namespace {

constexpr std::size_t kFileSize = 8 << 20;
constexpr std::uint64_t kKeyAfter = 256 * 1024;
// A slow caller reads at this rate for the last stretch before its key,
// long enough for the door to be sending at the line's pace.
constexpr std::uint64_t kSlowStretch = 16 * 1024;
constexpr int kPieceBytes = 128;

std::string Text(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "\x1b[1;3" + std::to_string(1 + line % 7) + "m";
    text += std::string(70, static_cast<char>('A' + line % 26)) + "\r\n";
  }
  text.resize(size);
  return text;
}

// The caller: reads everything until the connection ends, sends a space
// once kKeyAfter bytes have come, and notes how many came by then.
class StoppingCaller {
 public:
  StoppingCaller(int fd, std::uint64_t bytes_per_second)
      : fd_(fd), rate_(bytes_per_second), thread_([this] { Run(); }) {}
  ~StoppingCaller() {
    if (thread_.joinable()) thread_.join();
  }
  void Finish() { thread_.join(); }

  std::uint64_t received() const { return received_; }
  std::uint64_t at_key() const { return at_key_; }
  const std::atomic<bool>& key_sent() const { return key_sent_; }

 private:
  void Run() {
    char buffer[65536];
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      const bool slow = rate_ > 0 && received_ + kSlowStretch >= kKeyAfter;
      const std::size_t want = slow ? kPieceBytes : sizeof buffer;
      if (slow) {
        std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(1'000'000 * kPieceBytes / rate_);
      }
      const ssize_t n = read(fd_, buffer, want);
      if (n <= 0) return;
      received_ += static_cast<std::uint64_t>(n);
      if (!key_sent_ && received_ >= kKeyAfter) {
        at_key_ = received_;
        (void)send(fd_, " ", 1, MSG_NOSIGNAL);
        key_sent_ = true;
      }
    }
  }

  int fd_;
  std::uint64_t rate_;
  std::uint64_t received_ = 0;
  std::uint64_t at_key_ = 0;
  std::atomic<bool> key_sent_{false};
  std::thread thread_;
};

// range(0): the caller's reading rate in bytes a second, 0 for full speed.
void BM_StopKeyOverrun(benchmark::State& state) {
  TempDir dir;
  dir.Write("LONG.ANS", Text(kFileSize));
  SystemClock clock;
  PollWaiter waiter;
  for (auto _ : state) {
    StartedDoor door(&clock, &waiter);
    door.DiscardStartOutput();
    StoppingCaller caller(door.CallerEnd(), static_cast<std::uint64_t>(state.range(0)));
    // What the door still hands the link once the key is on its way.
    std::uint64_t offered_after_key = 0;
    door.state().link.SendHook = [&](std::uint8_t) {
      if (caller.key_sent()) ++offered_after_key;
    };
    std::uint8_t result = 0;
    try {
      result = DisplayFile(door.state(), dir.Path("LONG.ANS"), " ", Paging::kOff);
    } catch (const ProgramEnd& end) {
      state.SkipWithError(("the door ended with code " + std::to_string(end.code)).c_str());
      return;
    }
    door.HangUp();
    caller.Finish();
    if (result != ' ') {
      state.SkipWithError("the display was not stopped by the key");
      return;
    }
    state.counters["arrived_after_key"] = static_cast<double>(caller.received() - caller.at_key());
    state.counters["sent_after_key"] = static_cast<double>(offered_after_key);
  }
}
BENCHMARK(BM_StopKeyOverrun)->ArgName("caller_bytes_per_s")->Arg(0)->Arg(10'000)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tiva
