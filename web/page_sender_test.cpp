#include "web/page_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace tiva::web {
namespace {

TEST(PageSenderTest, SendsInOrder) {
  std::mutex lock;
  std::vector<std::string> sent;
  std::promise<void> all;
  {
    PageSender sender(
        [&](const std::string& message) {
          const std::lock_guard hold(lock);
          sent.push_back(message);
          if (sent.size() == 3) all.set_value();
          return true;
        },
        [] {});
    for (const char* message : {"a", "b", "c"}) sender.Queue(message);
    ASSERT_EQ(all.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(PageSenderTest, APageThatStopsReadingHoldsUpNobodyAndIsClosed) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> closed = false;
  PageSender sender(
      [&](const std::string&) {
        released.wait();  // the page reads nothing
        return true;
      },
      [&] { closed = true; });
  const auto started = std::chrono::steady_clock::now();
  const std::string screen(64 * 1024, 'x');
  for (int i = 0; i < 200; ++i) sender.Queue(screen);  // more than it keeps
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "queueing never waits";
  release.set_value();
  for (int i = 0; i < 500 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(sender.GivenUp());
}

TEST(PageSenderTest, AFailedWriteGivesThePageUp) {
  std::atomic<int> writes = 0;
  PageSender sender(
      [&](const std::string&) {
        ++writes;
        return false;
      },
      [] {});
  sender.Queue("a");
  for (int i = 0; i < 500 && !sender.GivenUp(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(sender.GivenUp());
  sender.Queue("b");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace tiva::web
