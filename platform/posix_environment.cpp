#include "platform/posix_environment.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/ascii_case.h"

extern char** environ;

namespace tiva {

std::optional<std::string> PosixEnvironment::Get(std::string_view name) const {
  // A name with '=' or NUL in it cannot be a variable (and would match the
  // wrong entry below).
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string key(name);
  if (const char* value = std::getenv(key.c_str())) return std::string(value);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string_view::npos && EqualsIgnoringCase(text.substr(0, equals), name)) {
      return std::string(text.substr(equals + 1));
    }
  }
  return std::nullopt;
}

int PosixEnvironment::ProcessId() const { return static_cast<int>(getpid()); }

int PosixEnvironment::ParentProcessId() const { return static_cast<int>(getppid()); }

}  // namespace tiva
