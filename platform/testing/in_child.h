// in_child.h — running checks in a forked child, for tests of what is
// process-wide (signal dispositions, the hang-up flag) and would otherwise
// change how the other tests behave.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tiva {

// Runs `checks` in a child process and returns its exit code, which names
// the first check that failed (0: none); 100 + the signal when a signal
// ended the child.
inline int InChild(const std::function<int()>& checks) {
  const pid_t child = fork();
  if (child == 0) _exit(checks());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace tiva
