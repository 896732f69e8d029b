#include "platform/host_platform.h"

#include <optional>
#include <string_view>

#include "platform/caller_charset.h"
#include "platform/host_caller_wait.h"
#include "platform/local_keys.h"
#include "platform/merged_keyboard.h"
#include "platform/open_console.h"
#include "platform/poll_waiter.h"
#include "platform/posix_environment.h"
#include "platform/posix_exec.h"
#include "platform/posix_files.h"
#include "platform/scroll_lock.h"
#include "platform/serial_port_factory.h"
#include "platform/signals.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "platform/terminal_keyboard.h"
#include "platform/video_memory.h"

namespace tiva {

// Members are destroyed in reverse order, and the order here counts: the keyboard goes before the
// Scroll Lock source it was given, and the screen before the video memory whose cells it was built
// on. The struct lives on the heap, so the pointers and callbacks that name its members stay
// valid.
struct HostPlatform::Parts {
  PosixEnvironment environment;
  SystemClock clock;
  PollWaiter waiter;
  PosixExec exec;
  std::unique_ptr<PosixFiles> files;
  std::unique_ptr<VideoMemory> video;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Console> console;
  // A console that let go of the caller's terminal, kept so that its
  // descriptor (which the Scroll Lock source still names) stays this one.
  std::unique_ptr<Console> retired_console;
  // -1 while no terminal is open for the console, and again after the console has let go.
  int console_fd = -1;
  // Not owned: it only identifies the terminal's source inside `keyboard`, for removing it later.
  // Null when there is none.
  const Keyboard* terminal_keys = nullptr;
  std::unique_ptr<ScrollLockSource> scroll_lock;
  std::unique_ptr<MergedKeyboard> keyboard;
  // Set when the sysop gave up waiting for a caller with a key.
  bool wait_given_up = false;
};

namespace {

// True when a port setting's value puts the caller on standard input and
// output.
bool OnStandardStreams(std::string_view value) {
  const auto split = SplitPortSetting(value);
  // A value that cannot be split counts as being elsewhere.
  return split && (split->link == "stdio" || split->link == "telnet:stdio" || split->link == "bridge:stdio");
}

// One such port among COM1 to COM8 is enough, whichever port is opened later.
bool CallerOnStandardStreams(const Environment& environment) {
  for (int port = 1; port <= 8; ++port) {
    const auto setting = environment.Get("TIVA_COM" + std::to_string(port));
    if (setting && OnStandardStreams(*setting)) return true;
  }
  return false;
}

}  // namespace

HostPlatform::HostPlatform() : parts_(std::make_unique<Parts>()) {}

void HostPlatform::LeaveCallersTerminal() {
  Parts& parts = *parts_;
  if (!SharesTerminalWithStandardStreams(parts.console_fd)) return;
  // Before the link takes the terminal's settings, so that it keeps (and
  // gives back) the BBS's own and not the console's raw mode.
  parts.console->Restore();
  parts.keyboard->RemoveSource(parts.terminal_keys);
  parts.terminal_keys = nullptr;
  parts.retired_console = std::move(parts.console);
  parts.console = std::make_unique<NullConsole>();
  parts.console_fd = -1;
  // The Platform holds a plain pointer, so without this its users would go on drawing on the
  // retired console.
  platform_.console = parts.console.get();
}
HostPlatform::~HostPlatform() {
  // Also runs when Create fails halfway, when the console may not exist yet. A retired console was
  // already restored as it let go.
  if (parts_ && parts_->console) parts_->console->Restore();
}

std::unique_ptr<HostPlatform> HostPlatform::Create(std::string* error) {
  std::unique_ptr<HostPlatform> host(new HostPlatform());
  Parts& parts = *host->parts_;
  InstallSignalHandlers();

  const Environment& env = parts.environment;
  std::string message;
  auto video = VideoMemory::Open(env.Get("TIVA_VIDEO"), &message);
  if (!video.ok()) {
    *error = "TIVA_VIDEO: " + message;
    return nullptr;
  }
  parts.video = std::move(video.value);
  parts.screen = std::make_unique<Screen>(parts.video->Cells());
  parts.screen->ClearWindow(0x07);

  const CallerLink link = CallerOnStandardStreams(env) ? CallerLink::kStandardStreams : CallerLink::kElsewhere;
  OpenedConsole opened = OpenConsole(env.Get("TIVA_CONSOLE"), link);
  if (!opened.console) {
    *error = "TIVA_CONSOLE: " + opened.error;
    return nullptr;
  }
  parts.console = std::move(opened.console);
  parts.console_fd = opened.fd;
  if (!opened.notice.empty()) host->start_notices_.push_back(std::move(opened.notice));
  parts.scroll_lock = std::make_unique<ScrollLockSource>(env.Get("TIVA_SCROLL_LOCK"), opened.fd);

  std::vector<std::unique_ptr<Keyboard>> sources;
  if (opened.fd >= 0) {
    sources.push_back(std::make_unique<TerminalKeyboard>(opened.fd, *parts.scroll_lock));
    parts.terminal_keys = sources.back().get();
  }
  if (const auto keys_path = env.Get("TIVA_LOCAL_KEYS")) {
    LocalKeysKeyboard::Opened keys = LocalKeysKeyboard::Open(*keys_path);
    if (!keys.keyboard) {
      *error = "TIVA_LOCAL_KEYS: " + keys.error;
      return nullptr;
    }
    sources.push_back(std::move(keys.keyboard));
  }
  parts.keyboard = std::make_unique<MergedKeyboard>(std::move(sources), parts.scroll_lock.get());
  parts.files = std::make_unique<PosixFiles>(env);

  Platform& p = host->platform_;
  p.clock = &parts.clock;
  p.screen = parts.screen.get();
  p.console = parts.console.get();
  p.keyboard = parts.keyboard.get();
  p.files = parts.files.get();
  p.environment = &parts.environment;
  p.waiter = &parts.waiter;
  p.exec = &parts.exec;
  p.screen_shown = [&parts] {
    parts.screen->Publish();
    parts.video->AnnounceChanges();
  };
  const CallerWait wait = HostCallerWait(*parts.keyboard, [&parts] { parts.wait_given_up = true; });
  p.open_serial_port = [&env, &parts, wait](int port) {
    return OpenSerialPortFromSettings(port, env, wait, AnswerWait{&parts.waiter, &parts.clock, HangupSignalled});
  };
  HostPlatform* self = host.get();
  p.link_named = [self](std::string_view value) {
    if (OnStandardStreams(value)) self->LeaveCallersTerminal();
  };
  p.open_link = [self, &parts, wait](std::string_view name, std::string_view value) {
    self->platform_.link_named(value);
    return OpenPortFromSetting(name, value, wait, AnswerWait{&parts.waiter, &parts.clock, HangupSignalled});
  };
  p.descriptor_kind = DescriptorKindOf;
  p.hangup_requested = [&parts] { return HangupSignalled() || parts.wait_given_up; };
  return host;
}

}  // namespace tiva
