// platform.h — the host services the kit works through. One instance per
// program run; the kit reaches every host service only through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/descriptor_kind.h"
#include "platform/environment.h"
#include "platform/exec.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/opened_port.h"
#include "platform/screen.h"
#include "platform/waiter.h"

namespace tiva {

struct Platform {
  Clock* clock = nullptr;
  Screen* screen = nullptr;
  Console* console = nullptr;  // the sysop's terminal; never null (may draw nowhere)
  Keyboard* keyboard = nullptr;
  Files* files = nullptr;
  Environment* environment = nullptr;
  Waiter* waiter = nullptr;
  Exec* exec = nullptr;
  // The folder the program was started from, as whoever started it named
  // it (absolute, ending in '/'), when the host knows it before the kit
  // starts: the kit then need not ask the system for the program's path.
  std::string program_folder;
  // Makes the link behind a serial port number (0 = COM1); null, with the
  // problem in words, when the port has no usable setting.
  std::function<OpenedPort(int port)> open_serial_port;
  // Makes the link behind a value in TIVA_COMn's form ("fd:5", "stdio"),
  // for a link that a drop file or the command line names; `name` says
  // where the value came from.
  std::function<OpenedPort(std::string_view name, std::string_view value)> open_link;
  // Told the caller's link (in TIVA_COMn's form) as soon as a drop file or
  // the command line names it, before the door draws anything: a link on
  // the standard streams takes the console off the caller's terminal.
  std::function<void(std::string_view value)> link_named = [](std::string_view) {};
  // What an inherited descriptor number is.
  std::function<DescriptorKind(int fd)> descriptor_kind = [](int) { return DescriptorKind::kClosed; };
  // True once the host asked the program to end the call (hang-up or
  // termination signal, or the sysop's key while the door waited for a
  // caller).
  std::function<bool()> hangup_requested = [] { return false; };
  // Told after the sysop's terminal was brought up to date before a sleep:
  // a screen file tells its watchers when the screen changed.
  std::function<void()> screen_shown = [] {};
};

}  // namespace tiva
