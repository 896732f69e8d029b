// link.h — the caller's link as the kit uses it: open and close the port,
// send, receive, carrier, drain, purge and DTR. Without a port (a local
// logon) every operation quietly does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

// Chooses the port (0 = COM1) used by OpenLink.
void SetComPort(DoorState& state, std::uint16_t port);
// Opens the port; when the driver cannot be initialised, says so locally
// and on the error stream, with the reason there and in the system log,
// and ends the program with exit code 0. When the host asked to end while
// the port was first being opened (waiting for a caller), the program
// ends with 0 as before the start: no message, the drop file untouched.
void OpenLink(DoorState& state);
// Pushes what the port holds back, then closes it.
void CloseLink(DoorState& state);
// Status word of the port (0 without one).
std::uint16_t LinkStatus(DoorState& state);
void SendChar(DoorState& state, std::uint8_t ch);
// SendChar for each character; without a SendHook the link's status is
// asked once for the whole text.
void SendText(DoorState& state, std::string_view text);
// Sends at once what the port still holds back of the characters sent
// (a bounded wait). Every wait starts with it; nothing without a port.
void PushOutput(DoorState& state);
// Offers the port what it holds at the end of a write statement: it goes
// out now, or with the next bytes when some went a moment ago, and never
// later than the next wait.
void PushOutputSoon(DoorState& state);
// The next received character; NUL without a port or when none waits.
std::uint8_t ReceiveChar(DoorState& state);
bool CharWaiting(DoorState& state);
bool CarrierPresent(DoorState& state);
// How a drain wait ended: the output has gone (or the carrier with it),
// `stop` said stop, or the deadline passed first.
enum class DrainEnd { kDrained, kStopped, kTimedOut };
inline constexpr std::uint32_t kNoDrainDeadline = 0xFFFFFFFF;

// The kit's one drain wait: pushes the output, then waits until it has
// gone or carrier is lost, asking `stop` (when given) before each sleep,
// for at most `deadline_ticks` (kNoDrainDeadline: no limit). A link found
// stalled gets about a second once the call is ending or while the wait
// for room runs, and so does any link once the host asked the door to end. The link is looked at again soon after the
// push and then less often (DrainRechecks), waking on any input meanwhile.
[[nodiscard]] DrainEnd DrainOutput(DoorState& state, std::uint32_t deadline_ticks, const std::function<bool()>& stop);

// DrainOutput with the link's drain deadline (about 30 s), the key poll
// (hooks.term.KeyPoll) running between looks; when the deadline passes, output
// is purged and the line hung up, so the link counts as lost.
void WaitOutputDrained(DoorState& state);

// The sleeps between looks at a link whose output is draining. Pushed
// output mostly leaves within a millisecond or two, so the first sleeps
// are short (0.1 ms, then twice as long each time) and none lasts past the
// next timer tick. Each sleep wakes on any input and pushes first.
class DrainRechecks {
 public:
  void Wait(DoorState& state);

 private:
  // A caller that reads at once has taken a short piece within a tenth
  // of a millisecond; a millisecond's first sleep doubled a small screen's
  // time over a local socket.
  std::int64_t next_us_ = 100;
};
// Discards unsent output (what the port holds back included), with a
// break when Modem.RA asks for one.
void ClearOutput(DoorState& state);
void SetDTR(DoorState& state, bool raise);
// Opens the link for a remote caller with a name; otherwise nothing.
void StartLink(DoorState& state);
// The descriptors of the connection the BBS handed over, for a program run
// while the link is closed to inherit (none without a port, and none for
// a connection the program cannot take over under its own number).
std::vector<int> HandedOverDescriptors(DoorState& state);

}  // namespace tiva
