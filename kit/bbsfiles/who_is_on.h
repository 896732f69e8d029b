// who_is_on.h — who is on line on which node, from the BBS's UserOn.BBS,
// and the messages a door leaves for the caller on another node.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/core/door_state.h"
#include "kit/util/text.h"
#include "platform/io_result.h"

namespace tiva {

// One caller on line, as their node's UserOn.BBS record says.
struct NodeCaller {
  std::uint8_t node = 0;
  Text<> name;
  Text<> alias;
  Text<> location;
};

// Every record of SystemDir's UserOn.BBS with a name in it, in file order,
// each read while no other node writes it. Empty when the file is missing
// or unreadable (a read error ends the list with what was read so far).
std::vector<NodeCaller> WhoIsOn(DoorState& state);

// Adds `text` and a line end to the messages waiting for the caller on
// `node` (NodeFilesDir's NODE<node>.RA, made when there is none), shown on
// that node at its next clear screen, its codes restricted there. The file
// is opened once no other node reads or writes it, about a second at most.
// The first error of the open, the write or the close; a node outside
// 1-255 is error 3 (path not found).
IoResult SendNodeMessage(DoorState& state, int node, std::string_view text);

}  // namespace tiva
