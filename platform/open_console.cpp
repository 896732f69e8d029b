#include "platform/open_console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/terminal_charset.h"
#include "platform/terminal_console.h"

namespace tiva {

namespace {

int OpenTerminal(const char* path) { return open(path, O_RDWR | O_NOCTTY | O_CLOEXEC); }

// A fresh descriptor on standard input's terminal: the door's raw mode and
// writes then never depend on how standard input itself was opened.
int OpenStandardInputTerminal() {
  char name[PATH_MAX];
  if (ttyname_r(STDIN_FILENO, name, sizeof name) != 0) return -1;
  return OpenTerminal(name);
}

// True when `fd` is this session's controlling terminal, which is what
// /dev/tty opens. (fstat cannot tell: /dev/tty has a device of its own.)
bool IsControllingTerminal(int fd) {
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == getsid(0);
}

OpenedConsole Drawing(int fd) {
  auto console = std::make_unique<TerminalConsole>(fd, FdOwnership::kOwned, LocaleCharset());
  std::string notice = console->StartNotice().value_or("");
  return {std::move(console), fd, {}, std::move(notice)};
}
OpenedConsole Nowhere() { return {std::make_unique<NullConsole>(), -1, {}, {}}; }

}  // namespace

OpenedConsole OpenConsole(const std::optional<std::string>& setting, CallerLink link) {
  const std::string value = setting.value_or("");
  if (value == "none") return Nowhere();

  if (value.empty() || value == "tty") {
    int fd = -1;
    if (link == CallerLink::kStandardStreams) {
      // The caller's own terminal would show the local screen twice over.
      if (!IsControllingTerminal(STDIN_FILENO) && !IsControllingTerminal(STDOUT_FILENO)) {
        fd = OpenTerminal("/dev/tty");
      }
    } else if (isatty(STDIN_FILENO)) {
      fd = OpenStandardInputTerminal();
      if (fd < 0) fd = OpenTerminal("/dev/tty");
    } else if (value == "tty") {
      fd = OpenTerminal("/dev/tty");
    }
    return fd >= 0 ? Drawing(fd) : Nowhere();
  }

  const int fd = OpenTerminal(value.c_str());
  if (fd < 0) return {nullptr, -1, value + ": " + std::strerror(errno), {}};
  return Drawing(fd);
}

}  // namespace tiva
