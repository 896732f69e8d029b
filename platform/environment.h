// environment.h — the process environment (settings such as RA, TIVA_*)
// and the process's own identity.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tiva {

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value, or nothing when it is not set.
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
  // A number no other process running at the same time has (the process
  // id): it sets apart copies of the program that would otherwise act in
  // step, such as doors on several nodes that share one node number.
  virtual int ProcessId() const = 0;
  // The process id of the program that started this one; 0 when unknown.
  virtual int ParentProcessId() const { return 0; }
};

}  // namespace tiva
