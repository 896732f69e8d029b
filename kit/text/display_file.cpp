#include "kit/text/display_file.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/core/multitasker.h"
#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/term/door_device.h"
#include "kit/term/link.h"
#include "kit/text/language.h"
#include "kit/text/more_prompt.h"
#include "kit/text/prompt_defaults.h"
#include "kit/text/stop_keys.h"
#include "kit/util/text_utils.h"
#include "platform/control_chars.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/serial_port.h"

namespace tiva {

namespace {

// Read access, others may read but not write: the sysop may be editing
// another copy, never this one while it is shown.
constexpr std::uint8_t kDisplayOpenMode = open_mode::kRead | open_mode::kDenyWrite;
constexpr std::size_t kChunkSize = 128;
// The file is read in blocks this large and written in its chunks: a read
// per chunk would cost more than showing it.
constexpr std::size_t kReadBlockSize = 16384;

constexpr std::string_view kTvaExtension = ".TVA";
constexpr std::string_view kRipExtension = ".RIP";
constexpr std::string_view kAvatarExtension = ".AVT";
constexpr std::string_view kAnsiExtension = ".ANS";
constexpr std::string_view kAsciiExtension = ".ASC";

// The display file found so far. Whatever it holds is closed when another
// candidate takes its place and on every way out, a program end included.
class DisplayHandle {
 public:
  explicit DisplayHandle(Files& files) : files_(files) {}
  DisplayHandle(const DisplayHandle&) = delete;
  DisplayHandle& operator=(const DisplayHandle&) = delete;
  ~DisplayHandle() { Close(); }

  bool found() const { return open_; }
  FileHandle get() const { return handle_; }

  // Opens `path`; when it opens, it replaces the file held so far. A
  // failed attempt leaves the earlier find in place.
  void TryOpen(const std::string& path) {
    const IoValue<FileHandle> opened = files_.Open(path, kDisplayOpenMode);
    if (!opened.ok()) return;
    Close();
    handle_ = opened.value;
    open_ = true;
  }

  void Close() {
    if (!open_) return;
    (void)files_.Close(handle_);  // a read-only file has nothing to lose on close
    open_ = false;
  }

 private:
  Files& files_;
  FileHandle handle_ = -1;
  bool open_ = false;
};

// A name that already says where it is or what it is gets no search.
bool NamesItsOwnFile(std::string_view name) { return name.find_first_of("\\/.") != std::string_view::npos; }

void FindDisplayFile(DoorState& state, std::string_view name, DisplayHandle& file) {
  const std::string bare(name);
  if (NamesItsOwnFile(name)) {
    file.TryOpen(bare);
    return;
  }
  const bool ansi = state.output.AnsiOn;
  const bool avatar = state.output.AvatarOn;
  const bool rip = state.files.ExitInfo.RipOn() != 0;
  const auto attempt = [&](const std::string& stem, std::string_view extension) {
    file.TryOpen(stem + std::string(extension));
  };

  // The language's own directory: a RIP version, or the plain version for
  // a plain caller, is preferred to a .TVA found there first.
  const std::string language_stem = WithBackslash(state.text.Language.LanguageInfo.TextPath()).str() + bare;
  attempt(language_stem, kTvaExtension);
  if (rip) attempt(language_stem, kRipExtension);
  if (avatar && !file.found()) attempt(language_stem, kAvatarExtension);
  if (ansi && !file.found()) attempt(language_stem, kAnsiExtension);
  if (!file.found() || (!ansi && !avatar)) attempt(language_stem, kAsciiExtension);

  // The door's folder and its other places (door_files.h), the current
  // directory, then the BBS's: the first file that opens is the one shown.
  std::vector<std::string> directories{state.files.ProgramDir};
  for (const std::string& place : state.files.DoorPlaces)
    if (place != state.files.ProgramDir) directories.push_back(place);
  directories.emplace_back();
  directories.push_back(WithBackslash(state.files.ConfigRa.TextFilesDir()).str());
  for (const std::string& directory : directories) {
    const std::string stem = directory + bare;
    if (!file.found()) attempt(stem, kTvaExtension);
    if (avatar && !file.found()) attempt(stem, kAvatarExtension);
    if (ansi && !file.found()) attempt(stem, kAnsiExtension);
    if (!file.found()) attempt(stem, kAsciiExtension);
  }
  if (!file.found()) file.TryOpen(bare);
}

enum class SendEnd { kFileEnd, kStopped, kAnswerStop };

// Sends one open display file in chunks, pausing with the More prompt
// each time the caller's screen is full.
class FileSender {
 public:
  FileSender(DoorState& state, FileHandle file, std::string_view stop_keys, Paging paging, const MorePrompt& prompt)
      : state_(state),
        file_(file),
        stop_keys_(stop_keys),
        prompt_(prompt),
        screen_length_(state.files.ExitInfo.ScreenLength()),
        // A screen of one line or none would pause before every line, or
        // before anything at all is shown.
        paging_(paging == Paging::kOn && screen_length_ >= 2) {}

  SendEnd Run() {
    for (;;) {
      if (at_end_ && Pending().empty()) return SendEnd::kFileEnd;
      if (stopped_by_key_ || StopKeyFound()) {
        // What the link still holds of the file has been shown locally
        // already: the caller gets it too, and both screens stop alike.
        PushOutput(state_);
        return SendEnd::kStopped;
      }
      // Output stopped by the stop keys of an enclosing display ends this
      // one too: nothing of it would be seen.
      if (OutputStopped(state_)) return SendEnd::kStopped;
      if (Pending().empty()) {
        Fill();
        if (Pending().empty()) continue;
      }
      if (!paging_) {
        WriteUnpaged();
        continue;
      }
      const std::size_t fits = Measure(Pending());
      Write(state_, Pending().substr(0, fits));
      start_ += fits;
      if (line_ != screen_length_) continue;
      if (AskMore() == SendEnd::kAnswerStop) return SendEnd::kAnswerStop;
    }
  }

 private:
  bool StopKeyFound() { return !stop_keys_.empty() && StopLookDue() && StopKeyPressed(state_); }

  // Without paging the rest of the block goes out chunk by chunk, each a
  // statement of its own with the stop test before it, as the loop in Run
  // would write them, but through the door device in one call that copies
  // nothing; Run goes on at the chunk where it ended.
  void WriteUnpaged() {
    DoorDevice* device = BoundDoorDevice(state_);
    if (device == nullptr) {
      Write(state_, Pending());
      start_ = end_;
      return;
    }
    const std::string_view rest(reinterpret_cast<const char*>(block_.data()) + start_, length_ - start_);
    const std::size_t written = device->WriteStatements(rest, [this] {
      stopped_by_key_ = StopKeyFound();
      return !stopped_by_key_ && !OutputStopped(state_);
    });
    next_ = start_ + written;
    start_ = end_ = next_;
    at_end_ = last_block_ && next_ == length_;
  }

  // Whether the look for a stop key before a chunk could find one: output
  // stopped, a key gathered already, or something new on the link or the
  // clock. A look is a key poll, which costs more than the chunk.
  bool StopLookDue() {
    if (OutputStopped(state_) || !state_.keys.LocalKeys.empty() || !state_.keys.RemoteKeys.empty()) return true;
    return OutputLookDue(state_);
  }

  // What is left of the current chunk.
  std::string_view Pending() const {
    return std::string_view(reinterpret_cast<const char*>(block_.data()) + start_, end_ - start_);
  }

  // The next chunk of the file, from the block read last or a new one.
  void Fill() {
    if (next_ == length_) {
      const IoValue<std::size_t> got = state_.platform.files->Read(file_, block_);
      // A file that cannot be read further has ended as far as the caller
      // is concerned.
      length_ = got.ok() ? got.value : 0;
      next_ = 0;
      last_block_ = length_ < block_.size();
    }
    start_ = next_;
    end_ = std::min(next_ + kChunkSize, length_);
    next_ = end_;
    if (last_block_ && next_ == length_) at_end_ = true;
  }

  // Counts lines as the caller's terminal would show them, without asking
  // it; the characters up to the one that fills the screen fit.
  std::size_t Measure(std::string_view chunk) {
    std::size_t i = 0;
    for (; i < chunk.size() && line_ < screen_length_; ++i) {
      if (column_ == kScreenColumns) {
        // The terminal wraps here, whatever the character is.
        ++line_;
        column_ = 0;
        continue;
      }
      switch (chunk[i]) {
        case '\a':
          break;
        case '\b':
          if (column_ > 1) --column_;
          break;
        case '\n':
          ++line_;
          break;
        case '\f':
          line_ = 0;
          column_ = 0;
          break;
        case '\r':
          column_ = 1;
          break;
        default:
          ++column_;
          break;
      }
    }
    return i;
  }

  SendEnd AskMore() {
    switch (tiva::AskMore(state_, prompt_)) {
      case MoreAnswer::kUnseen:
        return SendEnd::kStopped;
      case MoreAnswer::kStop:
        return SendEnd::kAnswerStop;
      case MoreAnswer::kContinue:
        line_ = 1;
        break;
      case MoreAnswer::kNonStop:
        paging_ = false;
        break;
    }
    return SendEnd::kFileEnd;
  }

  DoorState& state_;
  FileHandle file_;
  std::string_view stop_keys_;
  const MorePrompt& prompt_;
  std::uint16_t screen_length_;
  bool paging_;
  std::array<std::uint8_t, kReadBlockSize> block_{};
  std::size_t length_ = 0;  // read into block_
  std::size_t next_ = 0;    // where the next chunk begins in block_
  bool last_block_ = false;
  // The current chunk is block_[start_, end_), start_ moving on as it is
  // written.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  // A stop key found by the test before a chunk that WriteUnpaged wrote.
  bool stopped_by_key_ = false;
  // The pager's counts are a byte each: a screen longer than 255 lines
  // is never full.
  std::uint8_t line_ = 1;
  std::uint8_t column_ = 1;
};

// After the file has been written: until the modem has sent it, or a
// stop key comes. The heartbeat goes on meanwhile, so a caller who stops
// reading is still timed out like any other.
void WaitWhileSending(DoorState& state, std::string_view stop_keys) {
  const auto stop = [&state, stop_keys] {
    if (!stop_keys.empty()) return StopKeyPressed(state);
    PollKeys(state);
    return false;
  };
  (void)DrainOutput(state, kNoDrainDeadline, stop);
}

// A top-level display hands the stop keys and the keyboard back clean,
// however it ended.
void EndTopLevelDisplay(DoorState& state) {
  SetStopKeys(state, {});
  FlushKeys(state);
  state.text.Display.DisplayActive = false;
}

}  // namespace

std::uint8_t DisplayFile(DoorState& state, std::string_view name, std::string_view stop_keys, Paging paging) {
  // Copies: the arguments may be texts of the state that change meanwhile.
  const Text<> keys(stop_keys);
  const std::string file_name(name);
  DisplayState& display = state.text.Display;
  const bool nested = display.DisplayActive;
  display.DisplayActive = true;
  display.ActivePaging = paging;

  DisplayHandle file(*state.platform.files);
  FindDisplayFile(state, file_name, file);
  if (!file.found()) {
    display.DisplayActive = nested;
    return kDisplayNotFound;
  }
  const MorePrompt prompt = FetchMorePrompt(state);
  if (!nested) SetStopKeys(state, keys);
  const SendEnd end = FileSender(state, file.get(), keys, paging, prompt).Run();
  file.Close();

  if (nested) return end == SendEnd::kAnswerStop ? kDisplayAnswerStop : kDisplayShown;
  if (end == SendEnd::kAnswerStop) {
    EndTopLevelDisplay(state);
    return kDisplayAnswerStop;
  }
  std::uint8_t result = kDisplayShown;
  if (!keys.empty() && StopKeyPressed(state)) result = WaitStopKey(state);
  WaitWhileSending(state, keys);
  // With no stop keys left this takes any key that is waiting.
  if (StopKeyPressed(state)) result = WaitStopKey(state);
  EndTopLevelDisplay(state);
  return result;
}

std::uint8_t DisplayFileFromCode(DoorState& state, std::string_view name) {
  const DisplayState& display = state.text.Display;
  if (display.DisplayActive) return DisplayFile(state, name, {}, display.ActivePaging);
  const Text<> keys = display.DefaultStopKeys;
  return DisplayFile(state, name, keys, display.DefaultPaging);
}

}  // namespace tiva
