/*
 * Switches a terminal to raw and back; fd_ names the terminal and also marks that saved_ holds
 * settings to restore.
 */
#include "platform/caller_terminal_mode.h"

#include <unistd.h>

#include "platform/raw_terminal.h"

namespace tiva {

void CallerTerminalMode::Enter(int fd) {
  // A repeated Enter must not save the raw settings over the original ones.
  if (fd_ >= 0 || !isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  termios raw = saved_;
  MakeRaw(raw);
  // The caller's reads wait for a byte.
  raw.c_cc[VMIN] = 1;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) fd_ = fd;
}

void CallerTerminalMode::Restore() {
  if (fd_ < 0) return;
  (void)tcsetattr(fd_, TCSADRAIN, &saved_);
  fd_ = -1;
}

}  // namespace tiva
