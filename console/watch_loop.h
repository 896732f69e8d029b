// watch_loop.h — the console's one loop: the door's screen drawn as it
// changes, the sysop's keys passed on, until one of the endings.
#pragma once

#include <signal.h>

#include <string>

#include "board/door_keys_fifo.h"
#include "board/video_file.h"
#include "console/terminal_session.h"

namespace tiva::console {

using board::DoorKeysFifo;
using board::VideoFile;

// How often the screen file is looked at. The door writes it through a
// shared mapping, which no file notification reports, so it is compared
// with what is shown this often; in between the loop sleeps in ppoll().
inline constexpr int kScreenLookMs = 100;

enum class Ending {
  kDetached,      // the sysop typed the detach key
  kDoorEnded,     // nothing reads the key FIFO any more
  kSignalled,     // a signal asked the console to end
  kTerminalGone,  // the sysop's terminal hung up
  kVideoFailed,   // the screen file no longer holds a screen
};

struct WatchEnd {
  Ending ending = Ending::kDetached;
  int signal = 0;     // for kSignalled
  std::string error;  // for kVideoFailed
};

// Runs until an ending. Signals must have been set up with
// InstallConsoleSignals, which gave `wait_mask`.
WatchEnd WatchDoor(TerminalSession& terminal, const VideoFile& video, DoorKeysFifo& keys, const sigset_t& wait_mask);

}  // namespace tiva::console
