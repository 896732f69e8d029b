/*
 * Cuts typed bytes at the first detach key, returning a view into the caller's bytes.
 */
#include "console/detach_key.h"

namespace tiva::console {

TypedKeys SplitAtDetachKey(std::string_view typed) {
  const std::size_t at = typed.find(kDetachKey);
  if (at == std::string_view::npos) return {typed, false};
  return {typed.substr(0, at), true};
}

}  // namespace tiva::console
