// fake_keyboard.h — a local keyboard for tests: a queue of keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace tiva {

class FakeKeyboard : public Keyboard {
 public:
  // Queues plain characters, one key each.
  void Type(std::string_view text) {
    for (char c : text) keys.push_back(Key{static_cast<std::uint8_t>(c), 0});
  }
  // Queues an extended key (character 0 and the scan code).
  void PressExtended(std::uint8_t scan) { keys.push_back(Key{0, scan}); }

  bool KeyWaiting() override { return !keys.empty(); }
  // The next key; an empty queue gives Key{} (read without a key waiting).
  Key ReadKey() override {
    if (keys.empty()) return Key{};
    const Key key = keys.front();
    keys.pop_front();
    return key;
  }
  std::uint8_t ShiftFlags() override { return shift_flags; }
  void AddWakeDescriptors(std::vector<int>& fds) override { fds.insert(fds.end(), wake_fds.begin(), wake_fds.end()); }

  bool Exhausted() override { return scripted && keys.empty(); }
  int MillisecondsToHeldKey() override { return held_key_ms; }

  std::deque<Key> keys;
  int held_key_ms = -1;          // what MillisecondsToHeldKey answers
  bool scripted = false;         // like a key file: once the queue is empty, no key comes again
  std::uint8_t shift_flags = 0;  // kScrollLockFlag for Scroll Lock on
  std::vector<int> wake_fds;     // reported by AddWakeDescriptors
};

}  // namespace tiva
