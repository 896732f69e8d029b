// board_args.h — the nodes of a board as the sysop names them on the
// command line, shared by tiva-web and tiva-node.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tiva::board {

// One node: `--node N:SCREEN_FILE:KEY_FIFO:NODE_FOLDER`.
struct NodeSpec {
  int node = 0;
  std::string screen;  // the door's TIVA_VIDEO file
  std::string keys;    // the door's TIVA_LOCAL_KEYS FIFO
  std::string folder;  // where the node's drop file lies
};

struct BoardArgs {
  std::vector<NodeSpec> nodes;
  std::string system;      // the RemoteAccess system folder (UserOn.BBS); may be empty
  std::string node_files;  // where UserDoes.N and NODEn.RA lie; the system folder when empty
  std::string log;         // the system log; may be empty
};

inline constexpr int kMaxNode = 255;

// Reads "N:SCREEN:KEYS:FOLDER" into `spec`; false with `error` set when a
// part is missing or N is not a node number from 1 to 255.
[[nodiscard]] bool ParseNodeSpec(std::string_view text, NodeSpec& spec, std::string& error);

// Takes the board's own option at args[index] (`--node`, `--system`,
// `--node-files`, `--log`, also as `--name=VALUE`), moving `index` past
// its value. False when args[index] is not one of them; true with `error`
// set when it is but its value is missing or wrong, or names a node twice.
[[nodiscard]] bool TakeBoardArg(std::span<const std::string_view> args, std::size_t& index, BoardArgs& board,
                                std::string& error);

// Where the node files lie: `node_files`, else `system`.
std::string NodeFilesFolder(const BoardArgs& board);

// Without --node-files, takes the node files folder Config.RA names (its
// NodeFilesDir, a DOS path) when its last part is a folder in the system
// folder, as it is when the sysop keeps the node files below the system.
// A NodeFilesDir that cannot be found so gives a warning naming it; the
// system folder is used then.
void FindNodeFilesFolder(BoardArgs& board, std::string& warning);

// The node named `node`, or nullptr.
const NodeSpec* FindNode(const BoardArgs& board, int node);

// The option value of `name` at args[index], given as "--name=VALUE" or as
// "--name VALUE" (then `index` moves past it). False when args[index] is
// another option; `missing` is set when the value is not there.
[[nodiscard]] bool OptionValue(std::span<const std::string_view> args, std::size_t& index, std::string_view name,
                               std::string& value, bool& missing);

// The help text for the board's own options.
std::string BoardOptionsUsage();

}  // namespace tiva::board
