#include "platform/status_pacer.h"

#include <gtest/gtest.h>

#include <thread>

namespace tiva {
namespace {

// Asks as often as a status is asked for before each byte sent.
bool DueWithin(StatusPacer& pacer, int asks) {
  for (int i = 0; i < asks; ++i) {
    if (pacer.Due()) return true;
  }
  return false;
}

TEST(StatusPacer, LooksAtOnceAfterAnExpiryAndOtherwiseOnceTheIntervalIsOver) {
  StatusPacer pacer;
  EXPECT_TRUE(pacer.Due()) << "a new link has never been looked at";
  pacer.Checked();
  // 1000 asks read the clock 62 times (1000 / 16), so the time comparison is covered too.
  EXPECT_FALSE(DueWithin(pacer, 1000)) << "asked again at once";
  pacer.Expire();
  EXPECT_TRUE(pacer.Due());
  pacer.Checked();
  std::this_thread::sleep_for(StatusPacer::kInterval * 2);
  // The count starts at 0 after Checked, so the sixteenth ask is the one that sees the sleep.
  EXPECT_TRUE(DueWithin(pacer, StatusPacer::kAsksPerClockRead));
}

TEST(StatusPacer, LooksAgainAfterSoManyBytesSentHoweverLittleTimePassed) {
  StatusPacer pacer;
  ASSERT_TRUE(pacer.Due());
  pacer.Checked();
  pacer.Sent(StatusPacer::kBytesPerLook - 1);
  EXPECT_FALSE(pacer.Due());
  pacer.Sent(1);
  EXPECT_TRUE(pacer.Due());
  pacer.Checked();
  EXPECT_FALSE(pacer.Due()) << "a look starts the count again";
}

TEST(StatusPacer, IsStaleOnlyWhenTheNextLookIsDueWhateverTheTime) {
  StatusPacer pacer;
  EXPECT_TRUE(pacer.Stale()) << "never looked at";
  pacer.Checked();
  EXPECT_FALSE(pacer.Stale());
  pacer.Sent(StatusPacer::kBytesPerLook - 1);
  EXPECT_FALSE(pacer.Stale());
  pacer.Sent(1);
  EXPECT_TRUE(pacer.Stale());
  pacer.Checked();
  pacer.Expire();
  EXPECT_TRUE(pacer.Stale());
  pacer.Checked();
  // Asking counts nothing: however often, the answer stays.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(pacer.Stale());
}

}  // namespace
}  // namespace tiva
