/*
 * Tests MergedKeyboard over two in-memory keyboards whose queues the tests fill directly. The
 * fixture keeps plain pointers to them while the merged keyboard owns them, so a pointer is dead
 * once its source is removed. Distinct descriptors, 3 and 7, show which sources are watched and in
 * what order.
 */
#include "platform/merged_keyboard.h"

#include <gtest/gtest.h>

#include <deque>

namespace tiva {
namespace {

struct QueueKeyboard : Keyboard {
  std::deque<Key> keys;
  int fd = -1;
  bool KeyWaiting() override { return !keys.empty(); }
  Key ReadKey() override {
    // front() on an empty deque is undefined, so the merged keyboard must find a waiting key
    // before it calls this.
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  // All bits set, so a source's own flags would show up if they were mixed into the result.
  std::uint8_t ShiftFlags() override { return 0xFF; }
  void AddWakeDescriptors(std::vector<int>& fds) override { fds.push_back(fd); }
};

struct MergedKeyboardTest : ::testing::Test {
  QueueKeyboard* first = new QueueKeyboard;
  QueueKeyboard* second = new QueueKeyboard;
  ScrollLockSource scroll_on{std::string("on"), -1};
  // Members are initialised in order of declaration: Make uses both keyboards and the Scroll Lock
  // source, so they must stand above this one.
  MergedKeyboard merged = Make(&scroll_on);

  MergedKeyboard Make(const ScrollLockSource* source) {
    std::vector<std::unique_ptr<Keyboard>> sources;
    first->fd = 3;
    second->fd = 7;
    sources.emplace_back(first);
    sources.emplace_back(second);
    return MergedKeyboard(std::move(sources), source);
  }
};

TEST_F(MergedKeyboardTest, FirstSourceWithAKeyWins) {
  EXPECT_FALSE(merged.KeyWaiting());
  second->keys = {{'b', 0}, {0, 0x3B}};
  ASSERT_TRUE(merged.KeyWaiting());
  EXPECT_EQ((Key{'b', 0}), merged.ReadKey());
  // The second source still holds 0x3B, yet the key that has just come to the first is read before
  // it.
  first->keys = {{'a', 0}};
  EXPECT_EQ((Key{'a', 0}), merged.ReadKey());
  EXPECT_EQ((Key{0, 0x3B}), merged.ReadKey());
  EXPECT_FALSE(merged.KeyWaiting());
  EXPECT_EQ(Key{}, merged.ReadKey());
}

TEST_F(MergedKeyboardTest, WakesOnEverySource) {
  std::vector<int> fds;
  merged.AddWakeDescriptors(fds);
  EXPECT_EQ((std::vector<int>{3, 7}), fds);
}

TEST_F(MergedKeyboardTest, ShiftFlagsFromTheScrollLockSourceOnly) {
  EXPECT_EQ(kScrollLockFlag, merged.ShiftFlags());
  MergedKeyboard without(std::vector<std::unique_ptr<Keyboard>>{}, nullptr);
  EXPECT_EQ(0, without.ShiftFlags());
  EXPECT_FALSE(without.KeyWaiting());
}

TEST_F(MergedKeyboardTest, ARemovedSourceIsNoLongerAskedNorWatched) {
  first->keys.push_back(Key{'a', 0});
  second->keys.push_back(Key{'b', 0});
  merged.RemoveSource(first);  // destroys it
  first = nullptr;
  ASSERT_TRUE(merged.KeyWaiting());
  EXPECT_EQ(merged.ReadKey().ch, 'b');
  std::vector<int> fds;
  merged.AddWakeDescriptors(fds);
  EXPECT_EQ(fds, std::vector<int>{7});
  merged.RemoveSource(nullptr);  // no source of its: nothing happens
  merged.AddWakeDescriptors(fds);
  // AddWakeDescriptors appends: the 7 from before and the same 7 again make two.
  EXPECT_EQ(fds.size(), 2u);
}

}  // namespace
}  // namespace tiva
