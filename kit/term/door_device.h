// door_device.h — the door device behind standard output: every write
// statement reaches the caller and the local screen through FlushOutput,
// with lines centred on request, stop keys watched, AVATAR codes applied,
// control codes expanded and ANSI codes shown locally.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/core/text_sink.h"
#include "kit/util/text.h"

namespace tiva {

inline constexpr std::size_t kDeviceBufferSize = 128;

// The output record: a 128-byte buffer. A write fills it and runs
// FlushOutput each time it is full and once more at the end of the
// statement (an empty write is a bare flush); one PollKeys follows each
// of these runs, its result ignored, unless OutputLookDue says it could
// find nothing new. Never reports an error.
class DoorDevice : public TextSink {
 public:
  explicit DoorDevice(DoorState& state) : state_(state) {}
  DoorDevice(const DoorDevice&) = delete;
  DoorDevice& operator=(const DoorDevice&) = delete;

  void Write(std::string_view text) override;
  // Writes `text` as consecutive statements of at most kDeviceBufferSize
  // characters each, as that many Write calls would, asking `go_on` before
  // each one after the first: false ends the run there. For long output
  // from a buffer that stays put meanwhile (a display file's block):
  // nothing is copied, and the link is offered what it holds
  // (PushOutputSoon) where a key poll is due and at the end, not after
  // every statement. Returns how many characters were written.
  std::size_t WriteStatements(std::string_view text, const std::function<bool()>& go_on);

  // The door whose output this is.
  DoorState& State() { return state_; }
  // The characters written since the last FlushOutput; the device is
  // empty afterwards.
  Text<kDeviceBufferSize> TakePending();

 private:
  // Transfer and flush are one operation: the pipeline, then a poll.
  void Transfer();

  DoorState& state_;
  std::array<char, kDeviceBufferSize> buffer_{};
  std::size_t position_ = 0;
};

// The output pipeline for what the device holds. The device is emptied
// before anything is shown, so a write made from inside (a hot key, a
// display file inserted by a code) is processed whole before the rest.
// While stop keys are set, the keys are looked at before the first
// character and again after every 256 bytes sent (each look left out when
// no key waits and OutputLookDue says nothing new can have come): a stop
// key pressed meanwhile stops the output there.
void FlushOutput(DoorDevice& device);

// The column a chunk of output is centred at, 1 to 41, or 0 when it does
// not begin with the centring code (backtick, C or c, colon). Backtick
// codes take no room; Ctrl-F and Ctrl-K codes take what MeasureCodeChar
// says they insert; the width ends at the first carriage return or line
// feed. Nothing is carried out and no state changes.
std::uint8_t CentreColumn(const DoorState& state, std::string_view chunk);

// Moves the cursor on both screens to the centring column of `chunk`, on
// the current row, when it begins with the centring code.
void CentreLine(DoorState& state, std::string_view chunk);

// The door device standard output is bound to; nullptr while output goes
// anywhere else.
DoorDevice* BoundDoorDevice(DoorState& state);

// Binds standard output to a new door device kept in state.output.OutputDevice,
// keeping the stream it replaces as SavedOutput (the local screen, through
// which the device shows its characters). A second call changes nothing.
void InstallDoorDevice(DoorState& state);

}  // namespace tiva
