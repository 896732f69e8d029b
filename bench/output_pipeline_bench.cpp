// output_pipeline_bench.cpp — how fast text gets through the door's whole
// output path (door device, AVATAR filter, control codes, link, local
// emulation, a poll per statement) to a caller on a real socket, next to
// a plain write() of the same text on the same kind of socket.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bench/started_door_testing.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/term/link.h"

namespace tiva {
namespace {

// One write statement: a full line of text, as a door writes a menu or a
// display file line.
constexpr std::size_t kStatementsPerIteration = 50;
// 50 lines of 80 bytes a round: 1 MB for the plain writes, a quarter of
// that through the slower paths.
constexpr int kIterations = 256;
constexpr int kSlowIterations = 64;

std::string Line() {
  std::string line;
  for (int i = 0; i < 78; ++i) line += static_cast<char>('A' + i % 26);
  return line + "\r\n";
}

// The plain rate of the last run of the plain benchmark, in bytes per
// second, for the ratio the pipeline reports.
double plain_statement_rate = 0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The same bytes with one write() per statement, the way a program that
// owns the connection sends a line.
void BM_PlainWritePerStatement(benchmark::State& state) {
  const std::string line = Line();
  SocketPair pair;
  Drain drain(pair.fds[1]);
  bool failed = false;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kStatementsPerIteration && !failed; ++i) {
      std::size_t done = 0;
      while (done < line.size() && !failed) {
        const ssize_t n = write(pair.fds[0], line.data() + done, line.size() - done);
        failed = n <= 0;
        if (!failed) done += static_cast<std::size_t>(n);
      }
    }
  }
  const double seconds = Seconds(start);
  // The reader ends only when the connection does.
  close(pair.fds[0]);
  if (failed) state.SkipWithError("write failed");
  const std::uint64_t bytes = state.iterations() * kStatementsPerIteration * line.size();
  if (drain.Finish() != bytes) state.SkipWithError("the caller missed bytes");
  plain_statement_rate = static_cast<double>(bytes) / seconds;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainWritePerStatement)->Iterations(kIterations)->UseRealTime();

// One write() per byte, for comparison: a link that wrote each byte as it
// was sent could be no faster than this.
void BM_PlainWritePerByte(benchmark::State& state) {
  const std::string line = Line();
  SocketPair pair;
  Drain drain(pair.fds[1]);
  bool failed = false;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kStatementsPerIteration && !failed; ++i) {
      for (const char c : line) failed = failed || write(pair.fds[0], &c, 1) != 1;
    }
  }
  close(pair.fds[0]);
  if (failed) state.SkipWithError("write failed");
  const std::uint64_t bytes = state.iterations() * kStatementsPerIteration * line.size();
  if (drain.Finish() != bytes) state.SkipWithError("the caller missed bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainWritePerByte)->Iterations(kSlowIterations)->UseRealTime();

void BM_OutputPipeline(benchmark::State& state) {
  const std::string line = Line();
  StartedDoor door;
  Drain drain(door.CallerEnd());
  if (!CarrierPresent(door.state())) {
    state.SkipWithError("the link did not come up");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    for (auto _ : state) {
      for (std::size_t i = 0; i < kStatementsPerIteration; ++i) Write(door.state(), line);
    }
  } catch (const ProgramEnd& end) {
    state.SkipWithError(("the door ended with code " + std::to_string(end.code)).c_str());
  }
  const double seconds = Seconds(start);
  door.HangUp();
  const std::uint64_t bytes = state.iterations() * kStatementsPerIteration * line.size();
  // The start-up sends a clear screen before the text.
  if (drain.Finish() < bytes) state.SkipWithError("the caller missed bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  const double rate = static_cast<double>(bytes) / seconds;
  if (plain_statement_rate > 0) {
    // How many times slower than one write() per statement.
    state.counters["x_slower_than_plain"] = plain_statement_rate / rate;
  }
}
BENCHMARK(BM_OutputPipeline)->Iterations(kSlowIterations)->UseRealTime();

}  // namespace
}  // namespace tiva
