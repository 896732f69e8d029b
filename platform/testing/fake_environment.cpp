/*
 * Looks a test's settings up in a map, by exact name and then by a scan that ignores case.
 */
#include "platform/testing/fake_environment.h"

#include "platform/ascii_case.h"

namespace tiva {

std::optional<std::string> FakeEnvironment::Get(std::string_view name) const {
  if (const auto found = variables.find(name); found != variables.end()) return found->second;
  // The scan follows the map's order, so with PATH and Path both set, asking for path gives PATH.
  for (const auto& [key, value] : variables) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace tiva
