#include "kit/core/multitasker.h"

#include <algorithm>
#include <cstdint>

#include "kit/core/program_end.h"

namespace tiva {

namespace {

constexpr std::uint16_t kColourTextSegment = 0xB800;

// The caller's link, while a port is chosen and open; else null.
SerialPort* OpenPort(DoorState& state) { return state.link.ComPort != kNoComPort ? state.link.Port.get() : nullptr; }

// The descriptors whose readiness means what `wake_on` waits for may be there.
void AddWakeDescriptors(DoorState& state, WakeOn wake_on, std::vector<int>& fds) {
  const bool any = wake_on == WakeOn::kAnyInput;
  Keyboard* keyboard = state.platform.keyboard;
  if ((any || wake_on == WakeOn::kLocalKeys) && keyboard != nullptr) keyboard->AddWakeDescriptors(fds);
  if ((any || wake_on == WakeOn::kLink) && OpenPort(state) != nullptr) OpenPort(state)->AddWakeDescriptors(fds);
}

}  // namespace

void DetectEnvironment(DoorState& state) {
  // There is no monochrome adapter here, and the host always schedules
  // other work, so every wait gives its time back.
  state.ScreenSegment = kColourTextSegment;
  state.MultitaskerPresent = true;
}

void CollectWakeDescriptors(DoorState& state, std::vector<int>& fds) {
  AddWakeDescriptors(state, WakeOn::kAnyInput, fds);
}

void Sleep(DoorState& state, WakeOn wake_on, int timeout_ms) {
  SleepMicroseconds(state, wake_on, timeout_ms < 0 ? -1 : static_cast<std::int64_t>(timeout_ms) * 1000);
}

void SleepMicroseconds(DoorState& state, WakeOn wake_on, std::int64_t timeout_us) {
  // No wait goes on after the program's ending was swallowed.
  RaisePendingEnd();
  Platform& platform = state.platform;
  // Nothing the caller was sent may sit in the link's buffer while the
  // program sleeps.
  if (OpenPort(state) != nullptr) OpenPort(state)->Push();
  // Waits are where the sysop would otherwise see a stale screen: everything
  // written since the last wait is shown before sleeping.
  if (platform.console != nullptr && platform.screen != nullptr) platform.console->Present(*platform.screen);
  if (platform.screen_shown) platform.screen_shown();
  std::vector<int> fds;
  AddWakeDescriptors(state, wake_on, fds);
  // A key the keyboard holds back (a lone ESC) becomes one after a moment
  // without any input to wake the sleep: it ends then.
  const bool local_keys = wake_on == WakeOn::kAnyInput || wake_on == WakeOn::kLocalKeys;
  if (local_keys && platform.keyboard != nullptr) {
    const std::int64_t held = platform.keyboard->MillisecondsToHeldKey();
    if (held >= 0 && (timeout_us < 0 || held * 1000 < timeout_us)) timeout_us = held * 1000;
  }
  platform.waiter->WaitForInputMicroseconds(fds, timeout_us);
}

void ReleaseTimeSlice(DoorState& state) {
  if (!state.MultitaskerPresent) return;
  // Waking at the next tick at the latest keeps tick-counted pauses and the
  // call monitor on time without ever spinning.
  Sleep(state, WakeOn::kAnyInput, state.platform.clock->MillisecondsToNextTick());
}

void IdleUntilDue(DoorState& state, std::uint32_t ticks_at_most) {
  if (!state.MultitaskerPresent) return;
  std::uint32_t ticks = std::min(ticks_at_most, kLongestIdleTicks);
  if (state.hooks.core.TicksToNextEvent) ticks = std::min(ticks, state.hooks.core.TicksToNextEvent());
  // Input and hang-ups wake the sleep early; time is all it waits for.
  Sleep(state, WakeOn::kAnyInput, state.platform.clock->MillisecondsToTicksAhead(std::max<std::uint32_t>(ticks, 1)));
}

void WaitTicks(DoorState& state, std::uint32_t ticks, WakeOn wake_on, const std::function<void()>& between) {
  Clock& clock = *state.platform.clock;
  const std::uint32_t start = clock.Ticks();
  // Elapsed ticks are measured, so a wait across midnight (when the count
  // starts again at 0) still ends on time.
  while (TicksBetween(start, clock.Ticks()) < ticks) {
    if (between) between();
    const std::uint32_t passed = TicksBetween(start, clock.Ticks());
    if (passed >= ticks) return;
    if (wake_on == WakeOn::kAnyInput) {
      IdleUntilDue(state, ticks - passed);
    } else {
      Sleep(state, wake_on, clock.MillisecondsToNextTick());
    }
  }
}

void WaitMs(DoorState& state, int ms) {
  Clock& clock = *state.platform.clock;
  const std::int64_t start = clock.MonotonicMilliseconds();
  for (;;) {
    const std::int64_t left = ms - (clock.MonotonicMilliseconds() - start);
    if (left <= 0) return;
    Sleep(state, WakeOn::kClockOnly, static_cast<int>(left));
  }
}

}  // namespace tiva
