#include "platform/host_platform.h"

#include <optional>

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
#include "platform/terminal_keyboard.h"
#include "platform/video_memory.h"

namespace tiva {

struct HostPlatform::Parts {
  PosixEnvironment environment;
  SystemClock clock;
  PollWaiter waiter;
  PosixExec exec;
  std::unique_ptr<PosixFiles> files;
  std::unique_ptr<VideoMemory> video;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Console> console;
  std::unique_ptr<ScrollLockSource> scroll_lock;
  std::unique_ptr<MergedKeyboard> keyboard;
  // Set when the sysop gave up waiting for a caller with a key.
  bool wait_given_up = false;
};

namespace {

// True when a port setting puts the caller on standard input and output.
bool CallerOnStandardStreams(const Environment& environment) {
  for (int port = 1; port <= 8; ++port) {
    const auto setting = environment.Get("TIVA_COM" + std::to_string(port));
    const auto split = setting ? SplitPortSetting(*setting) : std::nullopt;
    if (split && (split->link == "stdio" || split->link == "telnet:stdio")) return true;
  }
  return false;
}

}  // namespace

HostPlatform::HostPlatform() : parts_(std::make_unique<Parts>()) {}
HostPlatform::~HostPlatform() {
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
  if (!opened.notice.empty()) host->start_notices_.push_back(std::move(opened.notice));
  parts.scroll_lock = std::make_unique<ScrollLockSource>(env.Get("TIVA_SCROLL_LOCK"), opened.fd);

  std::vector<std::unique_ptr<Keyboard>> sources;
  if (opened.fd >= 0) sources.push_back(std::make_unique<TerminalKeyboard>(opened.fd, *parts.scroll_lock));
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
  const CallerWait wait = HostCallerWait(*parts.keyboard, [&parts] { parts.wait_given_up = true; });
  p.open_serial_port = [&env, &parts, wait](int port) {
    return OpenSerialPortFromSettings(port, env, wait, AnswerWait{&parts.waiter, &parts.clock, HangupSignalled});
  };
  p.open_link = [&parts, wait](std::string_view name, std::string_view value) {
    return OpenPortFromSetting(name, value, wait, AnswerWait{&parts.waiter, &parts.clock, HangupSignalled});
  };
  p.descriptor_kind = DescriptorKindOf;
  p.hangup_requested = [&parts] { return HangupSignalled() || parts.wait_given_up; };
  return host;
}

}  // namespace tiva
