// detach_key.h — the one key the console keeps for itself; everything else
// typed goes to the door as the terminal sent it.
#pragma once

#include <string_view>

namespace tiva::console {

// Ctrl-] (GS): the door has no use for it, and no terminal sequence for a
// key contains it, so it can be told apart in the middle of typed bytes.
inline constexpr char kDetachKey = 0x1D;
inline constexpr std::string_view kDetachKeyName = "Ctrl-]";

// A piece of what the terminal sent, split at the detach key.
struct TypedKeys {
  std::string_view to_door;  // the bytes before the detach key, unchanged
  bool detach = false;       // the detach key came; what follows it is dropped
};

TypedKeys SplitAtDetachKey(std::string_view typed);

}  // namespace tiva::console
