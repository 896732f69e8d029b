// environment.h — the process environment (settings such as RA, TIVA_*).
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
};

}  // namespace tiva
