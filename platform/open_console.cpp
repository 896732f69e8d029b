#include "platform/open_console.h"

#include <fcntl.h>
#include <sys/stat.h>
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

bool SameTerminalDevice(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// A terminal is the controlling terminal of one session at most, and
// /dev/tty has a device number of its own.
bool SameControllingTerminal(int a, int b) {
  if (!isatty(a) || !isatty(b)) return false;
  const pid_t session = tcgetsid(a);
  return session != -1 && session == tcgetsid(b);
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

bool SharesTerminalWithStandardStreams(int console_fd) {
  if (console_fd < 0) return false;
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO}) {
    if (SameTerminalDevice(console_fd, stream) || SameControllingTerminal(console_fd, stream)) return true;
  }
  return false;
}

}  // namespace tiva
