// merged_keyboard.h — several key sources seen as one local keyboard.
#pragma once

#include <memory>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scroll_lock.h"

namespace tiva {

// Owns its sources and asks them in the order given: the first that has a
// key supplies it. Shift flags come from `scroll_lock` (none: 0), which must
// outlive the keyboard; the sources' own flags are not used.
class MergedKeyboard : public Keyboard {
 public:
  MergedKeyboard(std::vector<std::unique_ptr<Keyboard>> sources, const ScrollLockSource* scroll_lock);

  bool KeyWaiting() override;
  Key ReadKey() override;
  std::uint8_t ShiftFlags() override;
  void AddWakeDescriptors(std::vector<int>& fds) override;
  // The soonest of the sources'.
  int MillisecondsToHeldKey() override;
  // Every source exhausted (and there is at least one).
  bool Exhausted() override;
  // Stops asking `source` (which is destroyed); nothing when it is not one.
  void RemoveSource(const Keyboard* source);

 private:
  Keyboard* FirstWaiting();

  std::vector<std::unique_ptr<Keyboard>> sources_;
  const ScrollLockSource* scroll_lock_;
};

}  // namespace tiva
