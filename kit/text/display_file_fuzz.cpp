// Shows a display file of arbitrary bytes to a caller the input describes
// (plain, ANSI, AVATAR, RIP; remote or local; any screen length; with or
// without paging, stop keys and control codes), with the file's versions
// (.TVA .RIP .AVT .ANS .ASC) present in any of the four directories and
// the name given bare, with an extension, or as the input spells it. The
// caller answers the More prompts with keys from the input; when they run
// out a remote caller hangs up and a local sysop presses Enter. Time is
// the fake clock's, so no pause sleeps. A display must end (a hang-up is
// the kit's own ending), a name that finds nothing sends nothing, every
// file opened is closed on every way out, and a top-level display hands
// back no stop keys and no display running.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks.h"
#include "kit/term/door_device_testing.h"
#include "kit/text/control_codes.h"
#include "kit/text/display_file.h"
#include "platform/testing/sandbox_files.h"
#include "platform/testing/temp_dir.h"

namespace {

// The caller byte.
constexpr std::uint8_t kAnsi = 0x01;
constexpr std::uint8_t kAvatar = 0x02;
constexpr std::uint8_t kRip = 0x04;
constexpr std::uint8_t kPaging = 0x08;
constexpr std::uint8_t kControlCodes = 0x10;
constexpr std::uint8_t kLocal = 0x20;
constexpr int kStopKeysShift = 6;
constexpr std::string_view kStopKeySets[] = {"", " ", "sS\x03", "\r"};

constexpr std::string_view kDirs[] = {"LANG", "PROG", "CWD", "BBS"};
constexpr std::string_view kExtensions[] = {".TVA", ".RIP", ".AVT", ".ANS", ".ASC"};
constexpr std::size_t kCandidates = std::size(kDirs) * std::size(kExtensions);
constexpr std::string_view kStem = "FUZZ";
// The names after the candidate bits: bare, bare in other letters, with
// an extension (found in the current directory only), or from the input.
constexpr std::string_view kNames[] = {"FUZZ", "fuzz", "FUZZ.ANS"};

// Waits without a key from the input before a remote caller hangs up.
constexpr int kQuietWaits = 40;
// More waits than any input can need: the display is stuck. A local call
// may wait for the inactivity limit (four minutes of 55 ms ticks).
constexpr std::size_t kWaitLimit = 200000;

struct Input {
  std::uint8_t caller = 0;
  std::uint8_t screen_length = 0;
  std::uint32_t candidates = 0;  // bit n: candidate n exists
  int name_choice = 0;
  std::string_view keys;
  std::string_view name;
  std::string_view contents;
};

std::string_view TakeCounted(std::string_view& rest) {
  if (rest.empty()) return {};
  const std::string_view taken = rest.substr(1, static_cast<unsigned char>(rest[0]));
  rest.remove_prefix(1 + taken.size());
  return taken;
}

Input Parse(const std::uint8_t* data, std::size_t size) {
  Input in;
  in.caller = data[0];
  in.screen_length = data[1];
  const std::uint32_t bits =
      data[2] | static_cast<std::uint32_t>(data[3]) << 8 | static_cast<std::uint32_t>(data[4]) << 16;
  in.candidates = bits & ((1u << kCandidates) - 1);
  in.name_choice = static_cast<int>(bits >> kCandidates) & 3;
  std::string_view rest(reinterpret_cast<const char*>(data + 5), size - 5);
  in.keys = TakeCounted(rest);
  in.name = TakeCounted(rest);
  in.contents = rest;
  return in;
}

const tiva::TempDir& Drive() {
  static const tiva::TempDir dir;
  static const bool made = [] {
    for (const std::string_view d : kDirs) dir.MakeDir(d);
    return true;
  }();
  (void)made;
  return dir;
}

std::string CandidatePath(std::size_t n) {
  return std::string(kDirs[n / std::size(kExtensions)]) + "/" + std::string(kStem) +
         std::string(kExtensions[n % std::size(kExtensions)]);
}

// Each candidate is there with the input's bytes or is not there at all,
// whatever an earlier input left.
void PlaceFiles(const Input& in) {
  for (std::size_t n = 0; n < kCandidates; ++n) {
    if ((in.candidates >> n & 1) != 0) {
      Drive().Write(CandidatePath(n), in.contents);
    } else {
      (void)std::remove(Drive().Path(CandidatePath(n)).c_str());
    }
  }
}

struct Door {
  explicit Door(const Input& in) {
    const tiva::TempDir& drive = Drive();
    door.t.platform.files = &files;
    tiva::DoorState& state = door.state;
    // As the program finds it: every wait gives time back, so the fake
    // clock moves and the caller's keys arrive.
    tiva::DetectEnvironment(state);
    state.text.Language.LanguageInfo.SetTextPath(drive.Path("LANG"));
    state.files.ProgramDir = drive.Path("PROG") + "/";
    state.files.ConfigRa.SetTextFilesDir(drive.Path("BBS"));
    state.files.ExitInfo.SetScreenLength(in.screen_length);
    state.files.ExitInfo.SetMinutesLeft(1000);
    state.files.ExitInfo.SetRipOn((in.caller & kRip) != 0 ? 1 : 0);
    state.output.AnsiOn = (in.caller & kAnsi) != 0;
    state.output.AvatarOn = (in.caller & kAvatar) != 0;
    state.LocalMode = (in.caller & kLocal) != 0;
    state.keys.InactivityEnabled = true;
    if ((in.caller & kControlCodes) != 0) tiva::InstallCodeExpander(state);
  }

  tiva::DeviceDoor door;
  tiva::SandboxFiles files{door.t.environment, Drive().path(), Drive().Path("CWD"), Drive().Path("PROG/DOOR")};
};

// The caller's keys, one at each wait, then the hang-up or the Enters.
void AnswerFromInput(Door& d, const Input& in) {
  tiva::TestPlatform& t = d.door.t;
  const bool local = (in.caller & kLocal) != 0;
  t.waiter.on_wait = [&t, local, keys = in.keys, at = std::size_t{0}, quiet = 0]() mutable {
    if (t.waiter.calls.size() > kWaitLimit) std::abort();
    if (at < keys.size()) {
      const std::string_view key = keys.substr(at++, 1);
      if (local) {
        t.keyboard.Type(key);
      } else {
        t.serial.incoming += key;
      }
    } else if (local) {
      if (t.keyboard.keys.empty()) t.keyboard.Type("\r");
    } else if (++quiet > kQuietWaits) {
      t.serial.carrier = false;
    }
  };
}

std::string_view NameOf(const Input& in) {
  return in.name_choice < static_cast<int>(std::size(kNames)) ? kNames[in.name_choice] : in.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const Input in = Parse(data, size);
  PlaceFiles(in);
  Door d(in);
  AnswerFromInput(d, in);
  tiva::DoorState& state = d.door.state;
  const std::string_view stop_keys = kStopKeySets[in.caller >> kStopKeysShift];
  const tiva::Paging paging = (in.caller & kPaging) != 0 ? tiva::Paging::kOn : tiva::Paging::kOff;

  try {
    const std::uint8_t result = tiva::DisplayFile(state, NameOf(in), stop_keys, paging);
    if (result == tiva::kDisplayNotFound && !d.door.t.serial.sent.empty()) std::abort();
    if (in.candidates == 0 && in.name_choice != 3 && result != tiva::kDisplayNotFound) std::abort();
    if (state.text.Display.DisplayActive || !state.text.StopKeys.empty()) std::abort();
    if (state.text.Codes.code_display_depth != 0) std::abort();
  } catch (const tiva::ProgramEnd& end) {
    if (end.code != 0) std::abort();
  }
  if (d.files.open_count() != 0) std::abort();
  return 0;
}
