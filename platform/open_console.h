// open_console.h — choosing the sysop's terminal from TIVA_CONSOLE.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"

namespace tiva {

// Whether the caller's link is the program's standard input and output.
enum class CallerLink { kElsewhere, kStandardStreams };

// The console chosen, and the terminal behind it for reading keys and the
// Scroll Lock LED (-1 when it draws nowhere). On failure `console` is null
// and `error` says why ("path: reason"; the caller names the setting).
// `notice`, when not empty, is for the sysop at start: the terminal is too
// small for the whole screen.
struct OpenedConsole {
  std::unique_ptr<Console> console;
  int fd = -1;
  std::string error;
  std::string notice;
};

// `setting` is TIVA_CONSOLE: "none" draws nowhere; "tty" (and no setting)
// uses the terminal of standard input, or else the controlling terminal;
// anything else is a terminal device to open, and failing to open it is an
// error. Without a setting and with standard input not a terminal the
// console draws nowhere. When the caller is on the standard streams the
// local screen is never drawn on the caller's terminal: only a different
// controlling terminal is used, else nowhere. A terminal is drawn on in
// the character set of the locale (LocaleCharset).
OpenedConsole OpenConsole(const std::optional<std::string>& setting, CallerLink link);

// True when the terminal on `console_fd` is the one standard input or
// output is on (the same device, or both the session's controlling
// terminal): there the local screen would reach a caller on the standard
// streams, and the caller's keys would count as the sysop's.
bool SharesTerminalWithStandardStreams(int console_fd);

}  // namespace tiva
