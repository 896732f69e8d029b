#include "kit/input/key_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kit/call/call_monitor.h"
#include "kit/call/status_line.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/node/system_log.h"
#include "kit/term/link.h"
#include "platform/clock.h"
#include "platform/control_chars.h"

namespace tiva {

namespace {

constexpr std::string_view kInactivityLog = "Keyboard inactivity timeout. User disconnected.";

struct KeyMapping {
  std::uint8_t received;
  std::uint8_t scan;
};

// Control keys of the caller's terminal that stand for PC editing keys.
constexpr KeyMapping kControlKeys[] = {
    {kCtrlA, 0x73},  // Ctrl+Left
    {kCtrlC, 0x51},  // PgDn
    {kCtrlF, 0x74},  // Ctrl+Right
    {kBell, 0x53},   // Ctrl-G: Del
    {kCtrlR, 0x49},  // PgUp
    {kCtrlV, 0x52},  // Ins
    {kDel, 0x53},    // Del
};

// The final letters of the caller's ESC "[" cursor sequences (ECMA-48 CUU,
// CUD, CUF, CUB; Home and End as ANSI terminals send them).
constexpr KeyMapping kCursorKeys[] = {
    {'A', 0x48},  // Up
    {'B', 0x50},  // Down
    {'C', 0x4D},  // Right
    {'D', 0x4B},  // Left
    {'H', 0x47},  // Home
    {'K', 0x4F},  // End
};

template <std::size_t N>
std::optional<std::uint8_t> ScanFor(const KeyMapping (&table)[N], std::uint8_t ch) {
  for (const KeyMapping& m : table) {
    if (m.received == ch) return m.scan;
  }
  return std::nullopt;
}

void AppendChar(Text<>& keys, std::uint8_t ch) { keys += static_cast<char>(ch); }

void AppendExtended(Text<>& keys, std::uint8_t scan) {
  keys += '\0';
  AppendChar(keys, scan);
}

std::uint8_t TakeFirst(Text<>& keys) {
  const std::uint8_t ch = keys.Byte(0);
  keys.Erase(0);
  return ch;
}

// A pause key stops everything that waits for keys until the next key;
// both keys are swallowed.
bool PauseKeyFilter(DoorState& state, std::uint8_t ch) {
  if (state.keys.PauseKeys.view().find(static_cast<char>(ch)) == std::string_view::npos) return false;
  const Text<> saved = state.keys.PauseKeys;
  // Emptied so that the wait below cannot pause once more.
  state.keys.PauseKeys.clear();
  // Up to a character other than NUL, so an extended key ends the pause
  // with both its halves.
  while (WaitKey(state) == 0) {
  }
  state.keys.PauseKeys = saved;
  return true;
}

void RunSysopKey(DoorState& state, std::uint8_t scan) {
  // A copy: a handler may replace its own entry while it runs.
  const std::function<void()> handler = state.call.SysopKeyTable[scan];
  state.call.SysopKeysEnabled = false;
  // Output the handler writes must not be cut short by the door's stop keys.
  const Text<> saved_stop_keys = state.text.StopKeys;
  state.text.StopKeys.clear();
  handler();
  state.text.StopKeys = saved_stop_keys;
  state.call.SysopKeysEnabled = true;
}

void HandleLocalExtended(DoorState& state, std::uint8_t scan) {
  const bool function_key = scan >= kScanF1 && scan <= kScanF10;
  const bool f8_or_f9 = scan == kScanF8 || scan == kScanF9;
  // F1-F7 and F10 only switch pages: never buffered, never a handler's.
  if (!function_key || f8_or_f9) {
    // While the program is ending, hot keys are plain keys: no handler may
    // start a new ending.
    if (scan < kSysopKeyCount && state.call.SysopKeyTable[scan] && state.call.SysopKeysEnabled && !state.Exiting) {
      RunSysopKey(state, scan);
    } else if (!f8_or_f9) {
      AppendExtended(state.keys.LocalKeys, scan);
    }
  }
  if (function_key && !state.call.StatusLineLocked) {
    ShowStatusPage(state, static_cast<std::uint8_t>(scan - kScanF1 + 1 + kForceRedraw));
  }
}

void PollLocalKey(DoorState& state) {
  if (state.keys.LocalKeys.size() >= kKeyBufferLimit) return;
  Keyboard& keyboard = *state.platform.keyboard;
  if (!keyboard.KeyWaiting()) return;
  const Key key = keyboard.ReadKey();
  if (key.Extended()) {
    HandleLocalExtended(state, key.scan);
  } else if (!PauseKeyFilter(state, key.ch)) {
    AppendChar(state.keys.LocalKeys, key.ch);
  }
}

// Sleeps up to `ms` or until the link has input. Only the link is waited
// on: a key the sysop types meanwhile stays in the keyboard's own buffer.
void WaitForLink(DoorState& state, int ms) { Sleep(state, WakeOn::kLink, ms); }

// The caller's next character if it arrives within `total_ms`. A lost
// carrier ends the wait at once; the call monitor ends the call next.
std::optional<std::uint8_t> AwaitCallerChar(DoorState& state, int total_ms) {
  Clock& clock = *state.platform.clock;
  const std::int64_t start = clock.MonotonicMilliseconds();
  for (;;) {
    if (CharWaiting(state)) return ReceiveChar(state);
    if (!CarrierPresent(state)) return std::nullopt;
    const std::int64_t left = total_ms - (clock.MonotonicMilliseconds() - start);
    if (left <= 0) return std::nullopt;
    WaitForLink(state, static_cast<int>(std::min<std::int64_t>(left, kEscFollowUpWaitMs)));
  }
}

// After a NUL the terminal's scan code follows at once or not at all.
void ReceiveNulPair(DoorState& state) {
  for (int check = 0; check < kNulFollowUpChecks; ++check) {
    if (CharWaiting(state)) {
      AppendExtended(state.keys.RemoteKeys, ReceiveChar(state));
      return;
    }
  }
}

void ReceiveEscape(DoorState& state) {
  Text<>& keys = state.keys.RemoteKeys;
  const std::optional<std::uint8_t> second = AwaitCallerChar(state, kEscFollowUpMs);
  if (!second) {
    AppendChar(keys, kEscape);
    return;
  }
  if (*second != '[') {
    AppendChar(keys, kEscape);
    AppendChar(keys, *second);
    return;
  }
  // A terminal sends the whole sequence at once; one that stops after the
  // "[" gets its characters as typed, a little later.
  const std::optional<std::uint8_t> third = AwaitCallerChar(state, kEscSequenceEndMs);
  if (third) {
    if (const std::optional<std::uint8_t> scan = ScanFor(kCursorKeys, *third)) {
      AppendExtended(keys, *scan);
      return;
    }
  }
  AppendChar(keys, kEscape);
  AppendChar(keys, '[');
  if (third) AppendChar(keys, *third);
}

void PollRemoteChar(DoorState& state) {
  if (state.LocalMode || state.keys.RemoteKeys.size() >= kKeyBufferLimit || !CharWaiting(state)) return;
  const std::uint8_t ch = ReceiveChar(state);
  if (ch == kNul) {
    ReceiveNulPair(state);
  } else if (ch == kEscape) {
    ReceiveEscape(state);
  } else if (const std::optional<std::uint8_t> scan = ScanFor(kControlKeys, ch)) {
    AppendExtended(state.keys.RemoteKeys, *scan);
  } else if (!PauseKeyFilter(state, ch)) {
    AppendChar(state.keys.RemoteKeys, ch);
  }
}

void CheckInactivity(DoorState& state) {
  CallMonitorState& monitor = state.call.Monitor;
  if (static_cast<std::uint16_t>(monitor.IdleTicks - monitor.IdleMark) <= kTicksPerMinute) return;
  monitor.IdleMark = monitor.IdleTicks;
  if (!state.keys.InactivityHook) return;
  // A copy: the hook may replace itself.
  const std::function<bool(std::uint16_t)> hook = state.keys.InactivityHook;
  if (!hook(static_cast<std::uint16_t>(monitor.IdleTicks / kTicksPerMinute))) return;
  LogLine(state, kInactivityLog);
  SetDTR(state, false);
  Halt(0);
}

// Waits for the next local key before the door has started.
std::uint8_t WaitLocalKeyBeforeStart(DoorState& state) {
  if (state.keys.PendingLocalScan >= 0) {
    const auto scan = static_cast<std::uint8_t>(state.keys.PendingLocalScan);
    state.keys.PendingLocalScan = -1;
    return scan;
  }
  Keyboard& keyboard = *state.platform.keyboard;
  while (!keyboard.KeyWaiting()) {
    // Nothing else would ever end this wait once the host asked to stop.
    if (state.platform.hangup_requested()) Halt(0);
    IdleUntilDue(state);
  }
  const Key key = keyboard.ReadKey();
  if (key.Extended()) state.keys.PendingLocalScan = key.scan;
  return key.ch;
}

}  // namespace

bool PollKeys(DoorState& state) {
  RaisePendingEnd();  // an ending a door swallowed comes back at the next poll
  if (!state.DoorStarted) return state.keys.PendingLocalScan >= 0 || state.platform.keyboard->KeyWaiting();
  // Once the exit handler runs, the poll only gathers keys: the call is
  // already ending and nothing may end it again before the drop file is back.
  if (!state.Exiting) CallMonitor(state);
  PollLocalKey(state);
  PollRemoteChar(state);
  const bool waiting = !state.keys.LocalKeys.empty() || !state.keys.RemoteKeys.empty();
  if (waiting) {
    state.call.Monitor.IdleTicks = 0;
    state.call.Monitor.IdleMark = 0;
  }
  if (!state.Exiting) CheckInactivity(state);
  return waiting;
}

std::uint8_t WaitKey(DoorState& state) {
  if (!state.DoorStarted) return WaitLocalKeyBeforeStart(state);
  while (!PollKeys(state)) IdleUntilDue(state);
  const bool remote = (state.keys.RemotePairPending && !state.keys.RemoteKeys.empty()) || state.keys.LocalKeys.empty();
  if (remote) {
    state.keys.RemotePairPending = false;
    const std::uint8_t ch = TakeFirst(state.keys.RemoteKeys);
    // The scan code of a caller's pair comes next, whatever the sysop types.
    if (ch == 0 && !state.keys.RemoteKeys.empty()) state.keys.RemotePairPending = true;
    state.keys.LastKeyLocal = false;
    return ch;
  }
  // A local pair stays together without a flag: the local side is preferred.
  state.keys.LastKeyLocal = true;
  return TakeFirst(state.keys.LocalKeys);
}

void PauseMs(DoorState& state, std::uint16_t ms) {
  // Before the door has started there is no heartbeat to keep: just sleep.
  if (!state.DoorStarted) {
    WaitMs(state, ms);
    return;
  }
  WaitTicks(state, PauseTicks(ms), WakeOn::kAnyInput, [&state] { PollKeys(state); });
}

void FlushKeys(DoorState& state) {
  while (PollKeys(state)) WaitKey(state);
}

}  // namespace tiva
