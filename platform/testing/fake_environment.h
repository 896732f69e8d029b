// fake_environment.h — process settings for tests, held in a map.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace tiva {

// Looks names up like PosixEnvironment: the exact name first, then any
// name that differs only in ASCII case. The process id is whatever the
// test sets.
class FakeEnvironment : public Environment {
 public:
  void Set(std::string name, std::string value) { variables[std::move(name)] = std::move(value); }
  void Unset(std::string_view name) { variables.erase(std::string(name)); }

  std::optional<std::string> Get(std::string_view name) const override;
  int ProcessId() const override { return process_id; }
  int ParentProcessId() const override { return parent_process_id; }

  std::map<std::string, std::string, std::less<>> variables;
  int process_id = 1;
  int parent_process_id = 0;
};

}  // namespace tiva
