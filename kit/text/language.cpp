#include "kit/text/language.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "kit/core/multitasker.h"
#include "kit/core/std_output.h"
#include "kit/input/key_input.h"
#include "kit/node/system_log.h"
#include "kit/text/prompt_defaults.h"
#include "kit/text/ral_format.h"
#include "kit/util/byte_order.h"
#include "kit/util/text_utils.h"
#include "platform/clock.h"

namespace tiva {

namespace {

constexpr std::string_view kLanguageFileName = "Language.Ra";
constexpr std::string_view kRequestedRalFailed = "Unable to use requested .RAL file. Trying language 1.";
constexpr std::string_view kLanguageOneFailed = "Unable to use language 1. Trying ";
constexpr std::string_view kNoRalFile = "WARNING: Unable to open any .RAL file. Some text may be suppressed!";
constexpr std::string_view kDefaultLanguageName = "Default";
constexpr std::uint16_t kMessagePauseMs = 1000;

// Read access; other programs may read too but not write while we hold it.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

// Fills all of `buffer` from `offset`; false on any error or when the file
// ends first. Reads may come back shorter than asked without being at
// the end, so they are repeated.
bool ReadExactAt(Files& files, FileHandle file, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (!files.Seek(file, offset).ok()) return false;
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const IoValue<std::size_t> got = files.Read(file, buffer.subspan(filled));
    if (!got.ok() || got.value == 0) return false;
    filled += std::min(got.value, buffer.size() - filled);
  }
  return true;
}

// The messages come before any key handling is set up and must not eat a
// key the sysop typed ahead, so this waits on the clock alone.
void PlainWait(DoorState& state, std::uint16_t ms) { WaitTicks(state, PauseTicks(ms), WakeOn::kClockOnly); }

// The file opened for the run's reading, kept open once it is chosen.
std::optional<FileHandle> OpenRalFile(Files& files, std::string_view path) {
  if (path.empty()) return std::nullopt;
  const IoValue<FileHandle> file = files.Open(path, kReadMode);
  if (!file.ok()) return std::nullopt;
  return file.value;
}

// True when both texts spell one folder, whichever separators they use.
bool SameFolderText(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) { return x == y || ((x == '\\' || x == '/') && (y == '\\' || y == '/')); };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

std::optional<FileHandle> OpenLanguageList(DoorState& state) {
  Files& files = *state.platform.files;
  const IoValue<FileHandle> here = files.Open(state.files.CurrentDir + std::string(kLanguageFileName), kReadMode);
  if (here.ok()) return here.value;
  // A system folder that is the current one was looked in already.
  if (SameFolderText(state.files.SystemDir, state.files.CurrentDir)) return std::nullopt;
  const IoValue<FileHandle> system = files.Open(state.files.SystemDir + std::string(kLanguageFileName), kReadMode);
  if (system.ok()) return system.value;
  return std::nullopt;
}

bool HasLanguageList(DoorState& state) {
  const std::optional<FileHandle> list = OpenLanguageList(state);
  if (list) (void)state.platform.files->Close(*list);  // only read
  return list.has_value();
}

// The .RAL file of language `number`, open, when the language has a
// record and its file opens. A record that was read stays in LanguageInfo
// even when its file fails.
std::optional<FileHandle> TryLanguage(DoorState& state, std::uint8_t number) {
  Files& files = *state.platform.files;
  const std::optional<FileHandle> list = OpenLanguageList(state);
  if (!list) return std::nullopt;
  const IoValue<std::uint64_t> size = files.Size(*list);
  const std::uint64_t records = size.ok() ? size.value / kLanguageInfoSize : 0;
  if (number == 0 || number > records) {
    (void)files.Close(*list);
    return std::nullopt;
  }
  LanguageInfoRecord record;
  const bool read = ReadExactAt(files, *list, (number - 1) * std::uint64_t{kLanguageInfoSize}, record.Bytes());
  (void)files.Close(*list);
  if (!read) return std::nullopt;
  state.text.Language.LanguageInfo = record;
  return OpenRalFile(files, state.text.Language.LanguageInfo.RalFile());
}

void WarnNoRalFile(DoorState& state) {
  if (!state.text.Language.ShowLanguageMessages) return;
  WriteLine(state, kNoRalFile);
  PlainWait(state, kMessagePauseMs);
  LogLine(state, kNoRalFile);
}

// The last fallback: the default file under the name "Default", open;
// nothing when that does not open either.
std::optional<FileHandle> UseDefaultRal(DoorState& state) {
  LanguageState& language = state.text.Language;
  state.files.ExitInfo.SetLanguageNumber(0);
  language.LanguageInfo.SetName(kDefaultLanguageName);
  language.LanguageInfo.SetRalFile(Trim(language.DefaultRalName).view().substr(0, kRalNameMax));
  return OpenRalFile(*state.platform.files, language.LanguageInfo.RalFile());
}

// Takes the chosen .RAL file, open since it was chosen, for the run. One
// too short to hold its prompt count leaves the built-in prompts in
// charge rather than ending the door.
void UseRal(DoorState& state, FileHandle file) {
  Files& files = *state.platform.files;
  LanguageState& language = state.text.Language;
  std::array<std::uint8_t, 2> count{};
  if (!ReadExactAt(files, file, 0, count)) {
    (void)files.Close(file);
    WarnNoRalFile(state);
    return;
  }
  language.ral_file = file;
  language.ral_open = true;
  language.RalPromptCount = GetU16(count.data());
}

// Prompt `number` (1 to RalPromptCount) as the open file holds it, colour
// code included; false when a seek or read fails. Offsets and lengths from
// the file only ever select what is read, never where it is stored.
bool ReadRalPrompt(DoorState& state, std::uint16_t number, Text<>& out) {
  Files& files = *state.platform.files;
  const LanguageState& language = state.text.Language;
  const bool last = number == language.RalPromptCount;

  std::array<std::uint8_t, 4> index{};
  const std::span<std::uint8_t> words = last ? std::span(index).first(2) : std::span(index);
  if (!ReadExactAt(files, language.ral_file, RalIndexOffset(number), words)) return false;
  const std::uint16_t start = RalStart(GetU16(&index[0]));
  // The length is a byte: a longer span yields its length modulo 256.
  std::uint8_t length = 0;
  if (last) {
    const IoValue<std::uint64_t> size = files.Size(language.ral_file);
    if (!size.ok()) return false;
    length = static_cast<std::uint8_t>(size.value - start - 1);
  } else {
    length = static_cast<std::uint8_t>(RalStart(GetU16(&index[2])) - start - 1);
  }

  std::array<std::uint8_t, 256> stored{};  // colour byte and at most 255 characters
  if (!ReadExactAt(files, language.ral_file, start, std::span(stored).first(1u + length))) return false;
  const std::uint8_t attr = stored[0];
  Text<> text(std::string_view(reinterpret_cast<const char*>(&stored[1]), length));

  const bool keys_marked = text.view().find('\xFF') != std::string_view::npos;
  while (!text.empty() && (text.back() == '\0' || text.back() == '\xFF')) text.Truncate(text.size() - 1);

  if (language.UseRalColours && attr != 0) {
    Text<> colour = "`A";
    colour += NumberToText(attr);
    colour += ':';
    // Answer keys at the front of a marked prompt ("YN= ...") stay in front
    // of the colour, where the pager looks for them.
    std::size_t at = 0;
    if (keys_marked) {
      const std::size_t space = text.view().find(' ');
      if (space != std::string_view::npos) at = space + 1;
    }
    text.Insert(at, colour);
  }
  out = text;
  return true;
}

}  // namespace

void LoadLanguage(DoorState& state) {
  LanguageState& language = state.text.Language;
  CloseLanguage(state);
  if (state.files.ExitInfo.LanguageNumber() == 0) state.files.ExitInfo.SetLanguageNumber(1);

  // Other BBSes keep no language list: the default file, or else the
  // built-in prompts, are the language, which is nothing to warn about.
  if (state.files.BbsKind == bbs_kind::kRegistered && !HasLanguageList(state)) {
    if (const std::optional<FileHandle> ral = UseDefaultRal(state)) UseRal(state, *ral);
    return;
  }
  std::optional<FileHandle> ral = TryLanguage(state, state.files.ExitInfo.LanguageNumber());
  if (!ral) {
    if (language.ShowLanguageMessages) {
      WriteLine(state, kRequestedRalFailed);
      PlainWait(state, kMessagePauseMs);
    }
    ral = TryLanguage(state, 1);
    if (!ral) {
      if (language.ShowLanguageMessages) WriteLine(state, Text<>(kLanguageOneFailed) + language.DefaultRalName);
      ral = UseDefaultRal(state);
      if (!ral) {
        WarnNoRalFile(state);
        return;
      }
    }
  }
  UseRal(state, *ral);
}

void CloseLanguage(DoorState& state) {
  LanguageState& language = state.text.Language;
  // The file was only read, so a failing close loses nothing.
  if (language.ral_open) (void)state.platform.files->Close(language.ral_file);
  language.ral_open = false;
  language.ral_file = -1;
  language.RalPromptCount = 0;
}

Text<> GetPrompt(DoorState& state, std::uint16_t number) {
  const LanguageState& language = state.text.Language;
  Text<> text;
  if (language.ral_open && number >= 1 && number <= language.RalPromptCount) {
    if (!ReadRalPrompt(state, number, text)) return {};
  }
  if (text.empty()) text = DefaultPrompt(number);
  return text;
}

}  // namespace tiva
