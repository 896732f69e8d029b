#include "kit/term/link.h"

#include <algorithm>
#include <span>

#include "kit/core/host_notes.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace tiva {

namespace {

// How long the output may take to drain, in timer ticks (about 30 s):
// a caller whose client has stopped reading must not hold the door.
constexpr std::uint32_t kDrainDeadlineTicks = 546;
// A link already found stalled gets about a second to drain once the call
// is ending, or while the wait for room runs: nobody is reading it.
constexpr std::uint32_t kStalledDrainTicks = 18;
// A link that takes no byte for as long as a caller may sit idle counts as
// lost; once the call is ending, one that takes none for a second.
constexpr int kStalledLinkLimitMs = 4 * 60 * 1000;
constexpr int kEndingStallLimitMs = 1000;
// A tick, about: a drain wait looks at the link at least this often.
constexpr std::int64_t kLongestDrainRecheckUs = 55'000;
// A break and the quiet after it last 250 ms each, in whole ticks.
constexpr std::uint32_t kBreakTicks = PauseTicks(250);

SerialPort* PortOf(DoorState& state) { return state.link.ComPort == kNoComPort ? nullptr : state.link.Port.get(); }

// Makes the link object for ComPort; what is wrong when there is none.
std::string MakePort(DoorState& state) {
  const bool from_command_line = !state.link.CommandLineLink.empty();
  const bool named = from_command_line || !state.link.LinkSetting.empty();
  if (named ? !state.platform.open_link : !state.platform.open_serial_port) return {};
  OpenedPort opened = from_command_line ? state.platform.open_link("--link", state.link.CommandLineLink)
                      : named           ? state.platform.open_link(state.link.LinkSource, state.link.LinkSetting)
                                        : state.platform.open_serial_port(state.link.ComPort);
  state.link.Port = std::move(opened.port);
  state.link.PortSetting = std::move(opened.setting);
  return opened.problem;
}

// Why the port's Init failed, with the setting named.
std::string InitProblem(const LinkState& link) {
  std::string reason = link.Port->FailureReason();
  if (reason.empty()) reason = "the port does not answer";
  return link.PortSetting.empty() ? reason : link.PortSetting + ": " + reason;
}

// What the door does while its output waits for room: the heartbeat goes
// on (the sysop's keys, the call's time, carrier), so a caller who stops
// reading holds neither the sysop nor the node.
bool WhileOutputWaits(DoorState& state, int stalled_ms) {
  state.link.OutputStalled = true;
  if (stalled_ms >= (state.Exiting ? kEndingStallLimitMs : kStalledLinkLimitMs)) return false;
  // Cleared however the poll ends: it may end the program by throwing.
  struct Inside {
    bool& flag;
    explicit Inside(bool& f) : flag(f) { flag = true; }
    ~Inside() { flag = false; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
  };
  const Inside inside(state.link.InOutputWait);
  if (state.hooks.term.KeyPoll) state.hooks.term.KeyPoll();
  // The door may wait here for long: watchers of the screen file see what
  // was shown before, and the status line the keys changed.
  if (state.platform.screen != nullptr) state.platform.screen->Publish();
  return true;
}

// The door was told to end while it waited for its first caller: the call
// never began, so, as for any ending before the start, the drop file and
// the node's files stay as the BBS left them and nothing is said.
[[noreturn]] void GiveUpTheStart(DoorState& state) {
  state.DoorStarted = false;
  Halt(0);
}

}  // namespace

void SetComPort(DoorState& state, std::uint16_t port) {
  // A link belongs to one port number; another number needs its own.
  if (port != state.link.ComPort) state.link.Port.reset();
  state.link.ComPort = port;
}

void OpenLink(DoorState& state) {
  if (state.link.ComPort == kNoComPort) return;
  // The link object outlives a CloseLink, so that reopening after a shell
  // finds the same connection (one the door accepted itself included).
  const bool first_open = !state.link.Port;
  std::string problem = first_open ? MakePort(state) : std::string();
  if (state.link.Port && state.link.Port->Init() == kDriverReady) {
    state.link.Port->SetOutputWait([&state](int stalled_ms) { return WhileOutputWaits(state, stalled_ms); });
    return;
  }
  if (state.link.Port) problem = InitProblem(state.link);
  // Without a driver every operation must stay a no-op, the exit
  // handler's included.
  state.link.Port.reset();
  if (first_open && state.platform.hangup_requested()) GiveUpTheStart(state);
  if (!problem.empty()) NoteHostProblem(state, problem);
  WriteHaltingLine(state, "Unable to initialize fossil driver!!");
  Write(state, "\a\a\a");
  Halt(0);
}

void CloseLink(DoorState& state) {
  SerialPort* port = PortOf(state);
  if (port == nullptr) return;
  port->Push();
  port->Deinit();
}

std::uint16_t LinkStatus(DoorState& state) {
  SerialPort* port = PortOf(state);
  return port == nullptr ? 0 : port->Status();
}

void SendChar(DoorState& state, std::uint8_t ch) {
  if (state.link.RemoteOff) return;
  if (state.link.SendHook) state.link.SendHook(ch);
  if ((LinkStatus(state) & kStatusCarrier) == 0) return;
  if (state.LocalMode) return;
  SerialPort* port = PortOf(state);
  if (port == nullptr) return;
  port->Send(ch);
}

void SendText(DoorState& state, std::string_view text) {
  if (state.link.RemoteOff || text.empty()) return;
  // A hook may do anything between two characters, the carrier's end
  // included.
  if (state.link.SendHook) {
    for (const char ch : text) SendChar(state, static_cast<std::uint8_t>(ch));
    return;
  }
  // Without one, the carrier is asked once: a carrier lost in the middle
  // of the text is the link's own doing, and it drops the rest itself.
  if ((LinkStatus(state) & kStatusCarrier) == 0 || state.LocalMode) return;
  SerialPort* port = PortOf(state);
  if (port == nullptr) return;
  port->SendBlock(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void PushOutput(DoorState& state) {
  if (SerialPort* port = PortOf(state)) port->Push();
}

void PushOutputSoon(DoorState& state) {
  if (SerialPort* port = PortOf(state)) port->PushSoon();
}

std::uint8_t ReceiveChar(DoorState& state) {
  SerialPort* port = PortOf(state);
  // The port never waits: with nothing received it answers NUL.
  return port == nullptr ? 0 : port->Receive();
}

bool CharWaiting(DoorState& state) {
  if (state.link.ComPort == kNoComPort || state.link.RemoteOff) return false;
  return (LinkStatus(state) & kStatusReceiveReady) != 0;
}

bool CarrierPresent(DoorState& state) { return (LinkStatus(state) & kStatusCarrier) != 0; }

DrainEnd DrainOutput(DoorState& state, std::uint32_t deadline_ticks, const std::function<bool()>& stop) {
  SerialPort* port = PortOf(state);
  if (port == nullptr) return DrainEnd::kDrained;
  // Output the port still holds back would never drain by itself.
  port->Push();
  Clock& clock = *state.platform.clock;
  const std::uint32_t start = clock.Ticks();
  DrainRechecks rechecks;
  for (;;) {
    const std::uint16_t status = port->Status();
    if ((status & kStatusCarrier) == 0 || (status & kStatusTransmitEmpty) != 0) {
      if ((status & kStatusCarrier) != 0) state.link.OutputStalled = false;
      return DrainEnd::kDrained;
    }
    if (stop && stop()) return DrainEnd::kStopped;
    // Nobody reads a link found stalled: once the call is ending, or while
    // the wait for room runs, it is not waited for long; nor once the host
    // has told the door to end, as it may not wait long before it insists.
    const bool stalled = state.link.OutputStalled && (state.Exiting || state.link.InOutputWait);
    const bool hurry = stalled || state.platform.hangup_requested();
    const std::uint32_t limit = hurry ? std::min(deadline_ticks, kStalledDrainTicks) : deadline_ticks;
    if (limit != kNoDrainDeadline && TicksBetween(start, clock.Ticks()) >= limit) return DrainEnd::kTimedOut;
    rechecks.Wait(state);
  }
}

void WaitOutputDrained(DoorState& state) {
  // The heartbeat goes on: a caller who stops reading holds neither the
  // sysop's keys nor the call's clock.
  const auto heartbeat = [&state] {
    if (state.hooks.term.KeyPoll) state.hooks.term.KeyPoll();
    return false;
  };
  if (DrainOutput(state, kDrainDeadlineTicks, heartbeat) != DrainEnd::kTimedOut) return;
  // Nothing has been taken for half a minute: the caller is as good as
  // gone. The output is dropped and the line hung up, so the carrier is
  // seen lost and the call ends the normal way.
  SerialPort* port = PortOf(state);
  port->PurgeOutput();
  port->SetDtr(false);
}

void DrainRechecks::Wait(DoorState& state) {
  const std::int64_t to_next_tick = std::int64_t{state.platform.clock->MillisecondsToNextTick()} * 1000;
  SleepMicroseconds(state, WakeOn::kAnyInput, std::min(next_us_, to_next_tick));
  next_us_ = std::min(next_us_ * 2, kLongestDrainRecheckUs);
}

void ClearOutput(DoorState& state) {
  SerialPort* port = PortOf(state);
  if (port == nullptr) return;
  port->PurgeOutput();
  if (state.files.ModemRa.SendBreak() == 0) return;
  port->SetBreak(true);
  WaitTicks(state, kBreakTicks, WakeOn::kAnyInput);
  port->SetBreak(false);
  WaitTicks(state, kBreakTicks, WakeOn::kAnyInput);
}

void SetDTR(DoorState& state, bool raise) {
  if (SerialPort* port = PortOf(state)) port->SetDtr(raise);
}

std::vector<int> HandedOverDescriptors(DoorState& state) {
  std::vector<int> fds;
  if (SerialPort* port = PortOf(state)) port->AddHandedOverDescriptors(fds);
  return fds;
}

void StartLink(DoorState& state) {
  if (state.LocalMode || state.files.ExitInfo.UserName().empty()) return;
  // DorInfoPort counts from 1 (COM1); 0, from a missing or odd drop
  // file, becomes FFFFh, which no port answers to.
  SetComPort(state, static_cast<std::uint16_t>(state.files.DorInfoPort - 1));
  OpenLink(state);
}

}  // namespace tiva
