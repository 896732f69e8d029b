// door_arguments.h — what the command line a BBS starts a door with may
// say: the drop file, the node and the caller's link.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/door_state.h"

namespace tiva {

struct DoorArguments {
  std::string drop_file;  // empty: none named
  std::uint8_t node = 0;  // 0: none named
  std::string link;       // in TIVA_COMn's form; empty: none named
};

// Takes the arguments in, after KitInit and before StartDoor: the drop
// file's directory becomes the current directory (so the BBS need not
// change it, and the exit handler changes back), the node is this node's,
// and the link is the caller's. A drop file whose directory cannot be
// entered ends the program with a message.
void UseDoorArguments(DoorState& state, const DoorArguments& arguments);

}  // namespace tiva
