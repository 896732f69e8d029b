// posix_exec.h — programs started with posix_spawn and waited for, with
// no shell in between.
#pragma once

#include "platform/exec.h"

namespace tiva {

// The child gets the parent's environment, default signal dispositions and
// an empty signal mask, whatever the door had set up for itself.
class PosixExec : public Exec {
 public:
  ExecResult Run(const ExecRequest& request) override;
};

}  // namespace tiva
