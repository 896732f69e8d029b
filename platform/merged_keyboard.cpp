#include "platform/merged_keyboard.h"

#include <algorithm>
#include <utility>

namespace tiva {

MergedKeyboard::MergedKeyboard(std::vector<std::unique_ptr<Keyboard>> sources, const ScrollLockSource* scroll_lock)
    : sources_(std::move(sources)), scroll_lock_(scroll_lock) {}

Keyboard* MergedKeyboard::FirstWaiting() {
  for (auto& source : sources_) {
    if (source && source->KeyWaiting()) return source.get();
  }
  return nullptr;
}

bool MergedKeyboard::KeyWaiting() { return FirstWaiting() != nullptr; }

Key MergedKeyboard::ReadKey() {
  Keyboard* source = FirstWaiting();
  return source ? source->ReadKey() : Key{};
}

bool MergedKeyboard::Exhausted() {
  if (sources_.empty()) return false;
  for (const auto& source : sources_) {
    // A null entry counts as not exhausted, so one is enough to make the answer false.
    if (!source || !source->Exhausted()) return false;
  }
  return true;
}

void MergedKeyboard::RemoveSource(const Keyboard* source) {
  std::erase_if(sources_, [source](const std::unique_ptr<Keyboard>& kept) { return kept.get() == source; });
}

std::uint8_t MergedKeyboard::ShiftFlags() { return scroll_lock_ ? scroll_lock_->ShiftFlags() : 0; }

int MergedKeyboard::MillisecondsToHeldKey() {
  int soonest = -1;
  for (const auto& source : sources_) {
    if (!source) continue;
    const int ms = source->MillisecondsToHeldKey();
    if (ms >= 0 && (soonest < 0 || ms < soonest)) soonest = ms;
  }
  return soonest;
}

void MergedKeyboard::AddWakeDescriptors(std::vector<int>& fds) {
  for (auto& source : sources_) {
    if (source) source->AddWakeDescriptors(fds);
  }
}

}  // namespace tiva
