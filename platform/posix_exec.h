// posix_exec.h — programs started with posix_spawn and waited for, with
// no shell in between.
#pragma once

#include "platform/exec.h"

namespace tiva {

// How long a child asked to end by SIGHUP and SIGTERM has before SIGKILL.
inline constexpr int kStopGraceMs = 2000;

// The child gets the parent's environment, default signal dispositions and
// an empty signal mask, whatever the door had set up for itself. While it
// runs the door ignores SIGINT and SIGQUIT, as a shell's system() does
// (the keys that send them on the sysop's terminal are meant for the
// child), and puts their handling back afterwards; the hang-up and
// termination signals keep theirs and cut the wait short.
class PosixExec : public Exec {
 public:
  explicit PosixExec(int stop_grace_ms = kStopGraceMs) : stop_grace_ms_(stop_grace_ms) {}
  ExecResult Run(const ExecRequest& request) override;

 private:
  int stop_grace_ms_;
};

}  // namespace tiva
