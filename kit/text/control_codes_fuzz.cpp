// Feeds arbitrary bytes, in write statements of sizes the input chooses,
// through the door device and the control-code expander of a started
// remote call, with the BBS's count and group files and a display file
// that shows itself. Whatever the text holds, every code must end (waits
// for Enter and pauses included), output per input byte stays bounded,
// displays started by codes unwind, and measuring changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/records/exit_info.h"
#include "kit/run/kit_hooks.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/door_device.h"
#include "kit/term/link.h"
#include "kit/term/local_console.h"
#include "kit/text/control_codes.h"
#include "platform/control_chars.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr std::uint8_t kAvatar = 0x01;
constexpr std::uint8_t kPlain = 0x02;
constexpr std::uint8_t kControlCodesOff = 0x04;
constexpr std::uint8_t kBacktickCodesOff = 0x08;
constexpr std::uint8_t kRestricted = 0x10;
constexpr std::uint8_t kCommandsAllowed = 0x20;
constexpr std::uint8_t kLocal = 0x40;

// The most one input byte can make the caller receive: a prompt, a line of
// 255 repeated characters or a cursor walk on a plain terminal, or four
// nested showings of the small display file with their colour codes.
constexpr std::size_t kSentPerByte = 2048;
// A pause (Ctrl-W) is about 18 waits; everything else fewer.
constexpr std::size_t kWaitsPerByte = 64;
constexpr std::size_t kWaitAllowance = 1000;

// The real files, but only inside the scratch directory: a text may name
// any file for display, and the fuzzer must not read the host's. A command
// code hands its program the drop file and runs it from StartDir, so the
// one drop file (in a folder of its own) may be written, and the runner
// may step into StartDir and back.
class SandboxFiles : public tiva::ForwardingFiles {
 public:
  SandboxFiles(tiva::Files& files, std::string root, std::string drop_file)
      : ForwardingFiles(files),
        root_(std::move(root) + "/"),
        drop_file_(std::move(drop_file)),
        new_drop_file_(drop_file_ + ".new"),
        start_(files.CurrentDirectory().value) {}

  tiva::IoValue<tiva::FileHandle> Open(std::string_view path, std::uint8_t mode) override {
    if (path == drop_file_) return Remembered(inner_.Open(path, mode));
    if (!Inside(path)) return tiva::IoValue<tiva::FileHandle>::Fail(tiva::dos_error::kFileNotFound);
    return inner_.Open(path, mode);
  }
  tiva::IoValue<tiva::FileHandle> Create(std::string_view path, std::uint8_t mode) override {
    if (path == drop_file_) return Remembered(inner_.Create(path, mode));
    return tiva::IoValue<tiva::FileHandle>::Fail(tiva::dos_error::kAccessDenied);
  }
  // The drop file goes back through a new file beside it, renamed over it.
  tiva::IoValue<tiva::FileHandle> CreateNew(std::string_view path, std::uint8_t mode) override {
    if (path == new_drop_file_) return Remembered(inner_.CreateNew(path, mode));
    return tiva::IoValue<tiva::FileHandle>::Fail(tiva::dos_error::kAccessDenied);
  }
  tiva::IoResult Write(tiva::FileHandle file, std::span<const std::uint8_t> bytes) override {
    if (file == drop_handle_) return inner_.Write(file, bytes);
    return {tiva::dos_error::kAccessDenied};
  }
  bool Exists(std::string_view path) override {
    return (path == drop_file_ || path == new_drop_file_ || Inside(path)) && inner_.Exists(path);
  }
  tiva::IoResult Delete(std::string_view path) override {
    if (path == new_drop_file_) return inner_.Delete(path);
    return {tiva::dos_error::kAccessDenied};
  }
  tiva::IoResult Rename(std::string_view from, std::string_view to) override {
    if (from == new_drop_file_ && to == drop_file_) return inner_.Rename(from, to);
    return {tiva::dos_error::kAccessDenied};
  }
  // Only the runner's steps: into the scratch directory and back.
  tiva::IoResult ChangeDirectory(std::string_view path) override {
    if (std::string(path) + "/" == root_ || path == start_) return inner_.ChangeDirectory(path);
    return {tiva::dos_error::kAccessDenied};
  }

 private:
  tiva::IoValue<tiva::FileHandle> Remembered(tiva::IoValue<tiva::FileHandle> opened) {
    if (opened.ok()) drop_handle_ = opened.value;
    return opened;
  }
  bool Inside(std::string_view path) {
    const tiva::IoValue<std::string> host = inner_.HostPath(path);
    if (!host.ok() || host.value.compare(0, root_.size(), root_) != 0) return false;
    return host.value.find("..") == std::string::npos;
  }

  std::string root_;
  std::string drop_file_;
  std::string new_drop_file_;
  std::string start_;  // the process's own current directory
  tiva::FileHandle drop_handle_ = -1;
};

std::string Record(std::string_view name, std::size_t size) {
  std::string record(size, '\0');
  record[2] = static_cast<char>(name.size());
  record.replace(3, name.size(), name);
  return record;
}

const tiva::TempDir& System() {
  static const tiva::TempDir dir;
  static const bool written = [] {
    dir.Write("MsgInfo.Bbs", std::string_view("\x10\x00\x20\x00\x30", 5));
    dir.Write("Users.Bbs", std::string(3000, 'u'));
    dir.Write("FGROUPS.RA", Record("Files", 153) + Record("More files", 153));
    dir.Write("MGROUPS.RA", Record("Mail", 153));
    dir.Write("SELF.ASC", "<\x0b!SELF|`A14:\006A\x0b]068>");
    return true;
  }();
  (void)written;
  return dir;
}

void CheckMeasuring(tiva::DoorState& state, tiva::TestPlatform& t, std::uint8_t ch) {
  const std::size_t sent = t.serial.sent.size();
  const std::size_t calls = t.serial.calls.size();
  const tiva::Text<> buffer = state.text.Codes.CodeBuffer;
  const bool f_pending = state.text.Codes.CtrlFPending;
  const bool k_pending = state.text.Codes.CtrlKPending;
  for (const std::uint8_t code : {std::uint8_t{tiva::kCtrlF}, std::uint8_t{tiva::kCtrlK}, ch}) {
    if (tiva::MeasureCodeChar(state, code, ch).size() > 255) std::abort();
  }
  if (t.serial.sent.size() != sent || t.serial.calls.size() != calls) std::abort();
  if (state.text.Codes.CodeBuffer.view() != buffer.view()) std::abort();
  if (state.text.Codes.CtrlFPending != f_pending || state.text.Codes.CtrlKPending != k_pending) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t options = data[0];
  std::uint32_t split = data[1] | 1u;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  const tiva::TempDir& dir = System();

  tiva::TestPlatform t;
  static const tiva::TempDir drop_dir;
  const std::string drop_file = drop_dir.Path("EXITINFO.BBS");
  // Each run starts from the same drop file, whatever the last one's
  // program was handed.
  drop_dir.Write("EXITINFO.BBS", std::string(tiva::kExitInfoSize, '\0'));
  SandboxFiles files(t.files, dir.path(), drop_file);
  t.platform.files = &files;
  tiva::HookedDoorState state(t.platform);
  tiva::LocalConsole console(state);
  state.output.StdOut = &console;
  state.MultitaskerPresent = true;
  state.files.CurrentDir = dir.path() + "/";
  state.files.SystemDir = dir.path() + "/";
  state.files.ProgramDir = dir.path() + "/";
  // A command code runs its program (the fake runs nothing) from StartDir
  // with the drop file handed over and taken back.
  state.files.StartDir = dir.path();
  state.files.ExitInfoPath = drop_file;
  state.files.ExitInfoRead = true;
  state.files.ConfigRa.SetInfoFilesDir(dir.path());
  state.files.ConfigRa.SetCommandBufferFlag((options & kCommandsAllowed) != 0 ? 1 : 0);
  state.files.ExitInfo.SetUserName("Fuzz Caller");
  state.files.ExitInfo.SetScreenLength(24);
  state.files.ExitInfo.SetMinutesLeft(1000);
  state.files.ExitInfo.SetStatusPage(1);
  state.files.ExitInfo.SetFileGroup(2);
  state.files.ExitInfo.SetMessageGroup(1);
  state.NodeNumber = 2;
  state.LocalMode = (options & kLocal) != 0;
  if (!state.LocalMode) {
    tiva::SetComPort(state, 0);
    tiva::OpenLink(state);
  }
  state.DoorStarted = true;
  state.output.AvatarOn = (options & kAvatar) != 0;
  state.output.AnsiOn = (options & kPlain) == 0;
  state.output.RemoteAttr = state.output.CurrentAttr;
  tiva::InstallDoorDevice(state);
  tiva::InstallCodeExpander(state);
  state.text.Codes.ControlCodes = (options & kControlCodesOff) == 0;
  state.text.Codes.BacktickCodes = (options & kBacktickCodesOff) == 0;

  // Enter arrives whenever the door waits, so waits for Enter and More
  // prompts end; a door that keeps waiting regardless is stuck.
  // An AVATAR repeat-pattern code writes its pattern up to 255 times, so
  // one input byte may stand for that many pauses; more than that is stuck.
  const std::size_t wait_limit = kWaitsPerByte * input.size() * 255 + kWaitAllowance;
  t.waiter.on_wait = [&] {
    if (t.waiter.calls.size() > wait_limit) std::abort();
    if (t.keyboard.keys.empty()) t.keyboard.Type("\r");
  };

  try {
    std::optional<tiva::RestrictedCodes> restricted;
    if ((options & kRestricted) != 0) restricted.emplace(state);
    for (std::size_t at = 0; at < input.size();) {
      split = split * 1103515245u + 12345u;
      const std::size_t chunk = 1 + ((split >> 16) % 160);
      const std::string_view piece = input.substr(at, chunk);
      CheckMeasuring(state, t, static_cast<std::uint8_t>(piece[0]));
      tiva::Write(state, piece);
      at += piece.size();
      if (state.text.Codes.code_display_depth != 0 || state.text.Display.DisplayActive) std::abort();
    }
  } catch (const tiva::ProgramEnd&) {
    std::abort();  // nothing in a text may end the program
  }
  if (t.serial.sent.size() > kSentPerByte * (input.size() + 1)) std::abort();
  if (state.text.Codes.restricted) std::abort();
  return 0;
}
