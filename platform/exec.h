// exec.h — running another program and waiting for it to end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tiva {

struct ExecRequest {
  // A host path (anything holding a "/"), or a bare name looked up on PATH.
  std::string program;
  // The arguments after the program's own name, each handed over exactly
  // as it is: nothing here is read by a shell.
  std::vector<std::string> arguments;
  // Where the child starts; nothing means the parent's current directory.
  std::optional<std::string> working_directory;
  // The descriptors the child gets as its standard input, output and error;
  // a negative number gives it the null device there.
  int standard_input = 0;
  int standard_output = 1;
  int standard_error = 2;
  // Descriptors the child inherits under their own numbers (a link the
  // program is to take over). Every other descriptor above 2 is closed.
  std::vector<int> kept_descriptors;
  // Asked while the child runs, at once when a signal arrives and at least
  // once a second; true ends the child (SIGHUP and SIGTERM, then SIGKILL
  // when it outlives a short grace). Nothing asks when it is empty.
  std::function<bool()> stop_requested;
};

enum class ExecEnding { kExited, kSignalled, kNotStarted };

struct ExecResult {
  ExecEnding ending = ExecEnding::kNotStarted;
  int exit_code = 0;       // when kExited
  int signal = 0;          // when kSignalled: the signal that ended the child
  int error = 0;           // when kNotStarted: the DOS error number
  std::string error_text;  // when kNotStarted: the host's words for it
  bool Started() const { return ending != ExecEnding::kNotStarted; }
};

class Exec {
 public:
  virtual ~Exec() = default;
  // Starts the program and waits until it has ended (or was ended on a
  // stop request).
  virtual ExecResult Run(const ExecRequest& request) = 0;
};

}  // namespace tiva
