// Feeds arbitrary caller bytes, in reads of sizes the input chooses,
// through the key poll and key waits of a started remote call, and checks
// that every wait ends, the key buffers stay within their limit and no
// more keys come out than the bytes can stand for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/input/key_input.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/link.h"
#include "platform/testing/test_platform.h"

namespace {

// Waits after the last byte before the caller hangs up, which ends any
// wait still going on (a pause key's included).
constexpr int kQuietWaitsBeforeHangup = 40;
// More waits than any input can need: the door is stuck.
constexpr std::size_t kWaitLimit = 200000;
// One poll adds at most three characters to a buffer read below 250.
constexpr std::size_t kBufferBound = tiva::kKeyBufferLimit + 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: options; second: the seed of the read sizes.
  const std::uint8_t options = data[0];
  std::uint32_t split = data[1] | 1u;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

  tiva::TestPlatform t;
  tiva::HookedDoorState state(t.platform);
  tiva::DetectEnvironment(state);
  state.DoorStarted = true;
  state.call.SysopKeysEnabled = true;
  state.keys.InactivityEnabled = (options & 1) != 0;
  state.files.ExitInfo.SetMinutesLeft(1000);
  if ((options & 2) != 0) state.keys.PauseKeys = "\x13";
  tiva::SetComPort(state, 0);
  tiva::OpenLink(state);

  std::size_t at = 0;
  int quiet_waits = 0;
  t.waiter.on_wait = [&] {
    if (t.waiter.calls.size() > kWaitLimit) std::abort();
    if (at >= input.size()) {
      if (++quiet_waits > kQuietWaitsBeforeHangup) t.serial.carrier = false;
      return;
    }
    // Reads of 1 to 8 bytes, some with nothing at all in between.
    split = split * 1103515245u + 12345u;
    if ((split >> 28) == 0) return;
    const std::size_t chunk = 1 + ((split >> 16) & 7);
    t.serial.incoming += input.substr(at, chunk);
    at += chunk;
  };

  std::size_t keys = 0;
  try {
    for (;;) {
      if (tiva::PollKeys(state)) {
        tiva::WaitKey(state);
        ++keys;
      } else if (at >= input.size() && t.serial.incoming.empty()) {
        break;
      } else {
        tiva::ReleaseTimeSlice(state);
      }
      if (state.keys.RemoteKeys.size() > kBufferBound || state.keys.LocalKeys.size() > kBufferBound) std::abort();
      if (state.keys.RemotePairPending && state.keys.RemoteKeys.empty()) std::abort();
    }
  } catch (const tiva::ProgramEnd& end) {
    if (end.code != 0) std::abort();
  }
  // A control key becomes two characters; nothing becomes more.
  if (keys > 2 * input.size()) std::abort();
  return 0;
}
