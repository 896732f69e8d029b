#include "kit/core/multitasker.h"

namespace tiva {

namespace {

constexpr std::uint16_t kColourTextSegment = 0xB800;

}  // namespace

void DetectEnvironment(DoorState& state) {
  // There is no monochrome adapter here, and the host always schedules
  // other work, so every wait gives its time back.
  state.ScreenSegment = kColourTextSegment;
  state.MultitaskerPresent = true;
}

void CollectWakeDescriptors(DoorState& state, std::vector<int>& fds) {
  if (state.platform.keyboard != nullptr) state.platform.keyboard->AddWakeDescriptors(fds);
  // The caller's link, while a port is chosen and open.
  if (state.link.ComPort != kNoComPort && state.link.Port) state.link.Port->AddWakeDescriptors(fds);
}

void ReleaseTimeSlice(DoorState& state) {
  if (!state.MultitaskerPresent) return;
  Platform& platform = state.platform;
  // Nothing the caller was sent may sit in the link's buffer while the
  // program sleeps.
  if (state.link.ComPort != kNoComPort && state.link.Port) state.link.Port->Push();
  // Waits are where the sysop would otherwise see a stale screen: everything
  // written since the last wait is shown before sleeping.
  platform.console->Present(*platform.screen);
  std::vector<int> fds;
  CollectWakeDescriptors(state, fds);
  // Waking at the next tick at the latest keeps tick-counted pauses and the
  // call monitor on time without ever spinning.
  platform.waiter->WaitForInput(fds, platform.clock->MillisecondsToNextTick());
}

}  // namespace tiva
