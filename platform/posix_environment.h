// posix_environment.h — the settings of the process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace tiva {

// The exact name first; failing that, a variable whose name differs only
// in ASCII case, since DOS programs ask for names in any case ("comspec")
// while the environment holds them as they were set.
class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override;
  int ProcessId() const override;
  int ParentProcessId() const override;
};

}  // namespace tiva
