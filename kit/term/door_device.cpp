#include "kit/term/door_device.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "kit/term/avatar_filter.h"
#include "kit/term/link.h"
#include "kit/term/local_ansi.h"
#include "kit/term/remote_codes.h"
#include "kit/util/code_chars.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"
#include "platform/screen.h"

namespace tiva {

namespace {

constexpr std::size_t kScreenMiddle = kScreenColumns / 2 + 1;
// The most output between two looks for a stop key: what a caller may
// still get after pressing one, besides what the link had taken already.
constexpr std::size_t kStopLookBytes = 256;

std::uint8_t Byte(char ch) { return static_cast<std::uint8_t>(ch); }

bool StartsWithCentreCode(std::string_view chunk) {
  // A chunk of one or two characters has no code to look at.
  if (chunk.size() < 3) return false;
  return chunk[0] == kBacktick && UpCaseChar(chunk[1]) == 'C' && chunk[2] == kBacktickCodeEnd;
}

// The characters a backtick code may consist of after its backtick.
bool IsBacktickCodeChar(char ch) {
  const char u = UpCaseChar(ch);
  return IsBacktickCodeLetter(u) || IsBacktickArgumentChar(u);
}

Text<kDeviceBufferSize> WithoutBacktickCodes(std::string_view chunk) {
  Text<kDeviceBufferSize> work(chunk);
  // Everything before `at` is free of backticks, so each search goes on
  // from where the last code was taken out.
  for (std::size_t at = work.view().find(kBacktick); at != std::string_view::npos;
       at = work.view().find(kBacktick, at)) {
    work.Erase(at);
    while (at < work.size() && IsBacktickCodeChar(work[at])) work.Erase(at);
    if (at < work.size() && work[at] == kBacktickCodeEnd) work.Erase(at);
  }
  return work;
}

Text<> MeasuredCode(const DoorState& state, std::uint8_t code, std::uint8_t ch) {
  if (state.hooks.term.MeasureCodeChar) return state.hooks.term.MeasureCodeChar(code, ch);
  const char both[] = {static_cast<char>(code), static_cast<char>(ch)};
  return Text<>(std::string_view(both, sizeof both));
}

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

// One pass from left to right: what a code inserts is counted as it
// stands and never searched for codes again, so a field that itself holds
// Ctrl-F or Ctrl-K (a caller's name, say) cannot make the measuring loop.
std::size_t LineWidth(const DoorState& state, std::string_view work) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < work.size(); ++i) {
    const std::uint8_t ch = Byte(work[i]);
    if (IsLineEnd(work[i])) return width;
    if (ch != kCtrlF && ch != kCtrlK) {
      ++width;
      continue;
    }
    // A code cut off by the end of the chunk shows nothing in this line.
    if (i + 1 == work.size()) return width;
    ++i;
    const Text<> inserted = MeasuredCode(state, ch, Byte(work[i]));
    for (const char shown : inserted.view()) {
      if (IsLineEnd(shown)) return width;
      ++width;
    }
  }
  return width;
}

// A key pressed while stop keys are set is looked at: a stop key stops the
// output (and stays to be read next), any other key is lost. True when the
// output stops here.
bool CheckStopKey(DoorState& state) {
  if (state.text.StopKeys.empty() || !state.hooks.term.StopKeyPressed) return false;
  if (!state.hooks.term.StopKeyPressed()) return false;
  state.text.StopKeys.Insert(0, std::string_view("\0", 1));
  return true;
}

// The looks for a stop key while a chunk is shown: at its first character,
// and at the next one each time kStopLookBytes more have been sent. A look
// polls the keys, which costs far more than showing a character.
class StopLooks {
 public:
  // True when a look is due at the character about to be shown.
  bool Due() {
    const bool due = due_;
    due_ = false;
    return due;
  }
  // Bytes that may be sent before the next look is due.
  std::size_t BeforeNext() const { return due_ ? 0 : kStopLookBytes - sent_; }
  void Sent(std::size_t bytes) {
    sent_ += bytes;
    if (sent_ < kStopLookBytes) return;
    sent_ = 0;
    due_ = true;
  }

 private:
  bool due_ = true;
  std::size_t sent_ = 0;
};

Text<> Expanded(DoorState& state, std::uint8_t ch) {
  if (state.hooks.term.ExpandCodeChar) return state.hooks.term.ExpandCodeChar(ch);
  const char c = static_cast<char>(ch);
  return Text<>(std::string_view(&c, 1));
}

// Every expansion first, joined: codes run in the order of their
// characters, before any of the text goes out.
Text<> Joined(DoorState& state, const Text<>& filtered) {
  Text<> out;
  for (const char f : filtered.view()) out += Expanded(state, Byte(f)).view();
  return out;
}

void ShowChar(DoorState& state, std::uint8_t ch, StopLooks& looks) {
  // The character a stop key is found at is still shown.
  const bool stops_here = looks.Due() && CheckStopKey(state);
  // Mostly the character is no AVATAR code and its expansion alone is the
  // text: nothing to filter or join.
  const Text<> out = AvatarPassesOn(state, ch) ? Expanded(state, ch) : Joined(state, AvatarFilter(state, ch));
  SendText(state, out.view());
  for (const char o : out.view()) LocalChar(state, Byte(o));
  looks.Sent(out.size());
  // What the link still holds goes to the caller, whose screen then stops
  // where the local one does.
  if (stops_here) PushOutput(state);
}

// How many of the first characters of `text` the AVATAR filter and the
// expander both hand on as they are, doing nothing else: those go to the
// caller in one step.
std::size_t PassedOnRun(const DoorState& state, std::string_view text) {
  const std::size_t plain = AvatarPlainRun(state, text);
  if (plain == 0 || !state.hooks.term.ExpandCodeChar) return plain;
  // An expander that cannot say which characters it leaves alone sees
  // every one.
  return state.hooks.term.PlainCodeRun ? state.hooks.term.PlainCodeRun(text.substr(0, plain)) : 0;
}

// The local screen's part of a run: text in runs, escape sequences read
// whole where they lie in one piece.
void ShowLocally(DoorState& state, std::string_view text) { LocalText(state, text); }

void ShowChunk(DoorState& state, std::string_view chunk) {
  StopLooks looks;
  while (!chunk.empty() && !OutputStopped(state)) {
    const std::size_t before_look = looks.BeforeNext();
    const std::size_t run = before_look == 0 ? 0 : PassedOnRun(state, chunk.substr(0, before_look));
    if (run == 0) {
      ShowChar(state, Byte(chunk.front()), looks);
      chunk.remove_prefix(1);
      continue;
    }
    // Neither the AVATAR filter nor the expander looks at what the local
    // screen does with the run, so the caller may have all of it first.
    const std::string_view passed = chunk.substr(0, run);
    SendText(state, passed);
    ShowLocally(state, passed);
    looks.Sent(run);
    chunk.remove_prefix(run);
  }
}

}  // namespace

void DoorDevice::Write(std::string_view text) {
  // A write made from inside the pipeline may change what `text` points
  // at (an AVATAR code buffer, a key buffer); the characters are the ones
  // the statement was given. Most statements are copied without the heap.
  std::array<char, kDeviceBufferSize * 2> small{};
  std::string large;
  std::string_view copy;
  if (text.size() <= small.size()) {
    std::copy(text.begin(), text.end(), small.begin());
    copy = std::string_view(small.data(), text.size());
  } else {
    large.assign(text);
    copy = large;
  }
  while (!copy.empty()) {
    const std::size_t piece = std::min(copy.size(), buffer_.size() - position_);
    std::copy_n(copy.begin(), piece, buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += piece;
    copy.remove_prefix(piece);
    if (position_ == buffer_.size()) Transfer();
  }
  Transfer();
}

Text<kDeviceBufferSize> DoorDevice::TakePending() {
  Text<kDeviceBufferSize> pending(std::string_view(buffer_.data(), position_));
  position_ = 0;
  return pending;
}

void DoorDevice::Transfer() {
  FlushOutput(*this);
  if (state_.hooks.term.KeyPoll) state_.hooks.term.KeyPoll();
}

void FlushOutput(DoorDevice& device) {
  DoorState& state = device.State();
  const Text<kDeviceBufferSize> pending = device.TakePending();
  // Centring comes before the stop check, so stopped output still moves
  // the cursor.
  CentreLine(state, pending.view());
  ShowChunk(state, pending.view());
  // The caller gets each statement as it is written, not when the link's
  // buffer happens to fill (though a statement right after another may
  // travel with the next).
  PushOutputSoon(state);
  // Programs that watch the screen file see a long display move, piece by
  // piece, at a pace that costs the display nothing.
  if (state.platform.screen != nullptr) state.platform.screen->PublishSoon();
}

std::uint8_t CentreColumn(const DoorState& state, std::string_view chunk) {
  if (!StartsWithCentreCode(chunk)) return 0;
  const Text<kDeviceBufferSize> work = WithoutBacktickCodes(chunk);
  const std::size_t width = LineWidth(state, work.view());
  if (width > kScreenColumns) return 1;
  return static_cast<std::uint8_t>(kScreenMiddle - width / 2);
}

void CentreLine(DoorState& state, std::string_view chunk) {
  const std::uint8_t column = CentreColumn(state, chunk);
  if (column == 0) return;
  MoveCursor(state, column, CursorRow(state));
}

void InstallDoorDevice(DoorState& state) {
  if (state.output.StreamsSaved) return;
  if (!state.output.OutputDevice) state.output.OutputDevice = std::make_unique<DoorDevice>(state);
  TextSink* device = state.output.OutputDevice.get();
  // The device shows its characters through SavedOutput; pointing that at
  // the device itself would never end.
  if (state.output.StdOut == device) return;
  state.output.SavedOutput = state.output.StdOut;
  state.output.StreamsSaved = true;
  state.output.StdOut = device;
}

}  // namespace tiva
