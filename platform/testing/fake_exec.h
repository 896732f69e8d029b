// fake_exec.h — an Exec that records what it was asked to run and answers
// with a result the test chose, running nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/exec.h"

namespace tiva {

class FakeExec : public Exec {
 public:
  static ExecResult Exited(int code) {
    ExecResult r;
    r.ending = ExecEnding::kExited;
    r.exit_code = code;
    return r;
  }

  ExecResult Run(const ExecRequest& request) override {
    runs.push_back(request);
    if (while_running) while_running(request);
    return result;
  }

  std::vector<ExecRequest> runs;  // every request, in order
  ExecResult result = Exited(0);
  // Called in place of the child's run, so a test can look at the world
  // as the program would see it, or change it as the program would.
  std::function<void(const ExecRequest&)> while_running;
};

}  // namespace tiva
