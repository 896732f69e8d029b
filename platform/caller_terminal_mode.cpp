#include "platform/caller_terminal_mode.h"

#include <unistd.h>

namespace tiva {

void CallerTerminalMode::Enter(int fd) {
  if (fd_ >= 0 || !isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) fd_ = fd;
}

void CallerTerminalMode::Restore() {
  if (fd_ < 0) return;
  (void)tcsetattr(fd_, TCSADRAIN, &saved_);
  fd_ = -1;
}

}  // namespace tiva
