// who_is_on.h — who is on each of the board's nodes and what they do:
// from UserOn.BBS and the user-does files, or, for a node without a
// record there, from the drop file of another BBS type in its folder.
#pragma once

#include <string>
#include <vector>

#include "board/board_args.h"

namespace tiva::board {

// Texts are as the files hold them (CP437).
struct NodeCaller {
  int node = 0;
  bool on = false;  // somebody is on the node
  std::string name;
  std::string city;
  std::string doing;
};

// One entry for each of the board's nodes, in the order they were named.
// Files that are missing or cannot be read give empty fields.
std::vector<NodeCaller> ReadWhoIsOn(const BoardArgs& board);

// The listing as text, one line a node, CP437 turned into UTF-8.
std::string WhoListing(const std::vector<NodeCaller>& callers);

}  // namespace tiva::board
