#include "platform/output_queue_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace tiva {
namespace {

using Clock = OutputQueueBound::Clock;

struct RateCase {
  const char* name;
  std::size_t bytes_per_second;  // what the connection takes
  std::size_t bound;             // where the bound settles
};

// Output with always more to send: the queue is filled to the bound,
// then the door waits until half of it is free, again and again.
std::size_t SettledBound(const RateCase& c) {
  OutputQueueBound bound;
  for (int wait = 0; wait < 50; ++wait) {
    const double seconds = static_cast<double>(bound.room_to_wait_for()) / static_cast<double>(c.bytes_per_second);
    bound.Waited(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  }
  return bound.bound();
}

TEST(OutputQueueBound, IsWhatTheConnectionTakesInAShortTime) {
  const RateCase cases[] = {
      {"a line of 2400 bit/s", 240, OutputQueueBound::kMin},
      {"a line of 10 KB/s", 10'000, OutputQueueBound::kMin},
      // What a stop key can no longer hold back stays within half a KB
      // up to 100 KB/s.
      {"a line of 50 KB/s", 50'000, 256},
      {"a line of 100 KB/s", 100'000, 512},
      {"a line of 200 KB/s", 200'000, 1024},
      {"a fast connection", 100'000'000, OutputQueueBound::kMax},
  };
  for (const RateCase& c : cases) EXPECT_EQ(c.bound, SettledBound(c)) << c.name;
}

TEST(OutputQueueBound, StartsAtAFewKilobytesAndStaysWithinItsLimits) {
  OutputQueueBound bound;
  EXPECT_EQ(OutputQueueBound::kStart, bound.bound());
  EXPECT_EQ(OutputQueueBound::kStart / 2, bound.room_to_wait_for());
  for (int i = 0; i < 20; ++i) bound.Waited(std::chrono::seconds(1));
  EXPECT_EQ(OutputQueueBound::kMin, bound.bound());
  for (int i = 0; i < 20; ++i) bound.Waited(std::chrono::microseconds(10));
  EXPECT_EQ(OutputQueueBound::kMax, bound.bound());
  // A wait in between changes nothing.
  bound.Waited(std::chrono::milliseconds(5));
  EXPECT_EQ(OutputQueueBound::kMax, bound.bound());
}

// A peer that has taken a whole piece by the time the next is ready never
// keeps the door waiting; it is sent more at a time all the same.
TEST(OutputQueueBound, GrowsForAPeerThatEmptiesTheQueueAtOnce) {
  const auto quick = std::chrono::microseconds(20);
  struct Case {
    const char* name;
    std::vector<std::pair<bool, Clock::duration>> looks;  // queue empty, since the full piece
    std::size_t bound;
  };
  const Case cases[] = {
      {"two pieces in a row taken at once", {{true, quick}, {true, quick}}, OutputQueueBound::kStart * 2},
      {"one only", {{true, quick}}, OutputQueueBound::kStart},
      {"a burst reader: at once now and then",
       {{true, quick}, {false, quick}, {true, quick}},
       OutputQueueBound::kStart},
      {"taken, but not at once",
       {{true, std::chrono::milliseconds(5)}, {true, std::chrono::milliseconds(5)}},
       OutputQueueBound::kStart},
  };
  for (const Case& c : cases) {
    OutputQueueBound bound;
    for (const auto& [empty, since] : c.looks) bound.LookedAfterFullPiece(empty, since);
    EXPECT_EQ(c.bound, bound.bound()) << c.name;
  }
  OutputQueueBound bound;
  for (int i = 0; i < 40; ++i) bound.LookedAfterFullPiece(true, quick);
  EXPECT_EQ(OutputQueueBound::kMax, bound.bound());
}

}  // namespace
}  // namespace tiva
