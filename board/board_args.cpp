#include "board/board_args.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "board/folder_files.h"
#include "kit/records/config_ra.h"
#include "kit/util/text_utils.h"

namespace tiva::board {

namespace {

// The text before the next ':' of `rest`, which then starts after it.
std::string_view NextPart(std::string_view& rest) {
  const std::size_t colon = rest.find(':');
  const std::string_view part = rest.substr(0, colon);
  rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  return part;
}

}  // namespace

bool ParseNodeSpec(std::string_view text, NodeSpec& spec, std::string& error) {
  std::string_view rest = text;
  const std::string_view number = NextPart(rest);
  int node = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), node);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || node < 1 || node > kMaxNode) {
    error = "--node " + std::string(text) + ": the node is not a number from 1 to 255";
    return false;
  }
  const std::string_view screen = NextPart(rest);
  const std::string_view keys = NextPart(rest);
  // The folder is the rest: a folder name may hold a colon.
  if (screen.empty() || keys.empty() || rest.empty()) {
    error = "--node " + std::string(text) + ": not N:SCREEN_FILE:KEY_FIFO:NODE_FOLDER";
    return false;
  }
  spec = {node, std::string(screen), std::string(keys), std::string(rest)};
  return true;
}

bool OptionValue(std::span<const std::string_view> args, std::size_t& index, std::string_view name, std::string& value,
                 bool& missing) {
  const std::string_view arg = args[index];
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  if (arg != name) return false;
  if (index + 1 == args.size()) {
    missing = true;
    value.clear();
    return true;
  }
  value = std::string(args[++index]);
  return true;
}

bool TakeBoardArg(std::span<const std::string_view> args, std::size_t& index, BoardArgs& board, std::string& error) {
  const std::string_view arg = args[index];
  std::string value;
  bool missing = false;
  std::string* target = nullptr;
  if (OptionValue(args, index, "--system", value, missing)) {
    target = &board.system;
  } else if (OptionValue(args, index, "--node-files", value, missing)) {
    target = &board.node_files;
  } else if (OptionValue(args, index, "--log", value, missing)) {
    target = &board.log;
  } else if (!OptionValue(args, index, "--node", value, missing)) {
    return false;
  }
  if (missing || value.empty()) {
    error = std::string(arg) + " needs a value";
    return true;
  }
  if (target != nullptr) {
    *target = std::move(value);
    return true;
  }
  NodeSpec spec;
  if (!ParseNodeSpec(value, spec, error)) return true;
  if (FindNode(board, spec.node) != nullptr) {
    error = "--node " + value + ": node " + std::to_string(spec.node) + " is named twice";
    return true;
  }
  board.nodes.push_back(std::move(spec));
  return true;
}

std::string NodeFilesFolder(const BoardArgs& board) {
  return board.node_files.empty() ? board.system : board.node_files;
}

void FindNodeFilesFolder(BoardArgs& board, std::string& warning) {
  if (!board.node_files.empty() || board.system.empty()) return;
  const auto bytes = ReadSmallFile(FindInFolder(board.system, "CONFIG.RA"), kConfigRaSize * 2);
  if (!bytes || bytes->size() < kConfigRaSize) return;
  ConfigRaRecord config;
  std::memcpy(config.Bytes().data(), bytes->data(), kConfigRaSize);
  std::string dos = Trim(config.NodeFilesDir().view()).str();
  while (!dos.empty() && (dos.back() == '\\' || dos.back() == '/')) dos.pop_back();
  if (dos.empty()) return;
  const std::size_t cut = dos.find_last_of("\\/:");
  const std::string last = cut == std::string::npos ? dos : dos.substr(cut + 1);
  const std::string folder = last.empty() ? std::string() : FindInFolder(board.system, last);
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
    board.node_files = folder;
    return;
  }
  warning = "Config.RA keeps the node files in " + dos + ", which is not a folder in " + board.system +
            ": name it with --node-files (the system folder is used meanwhile)";
}

const NodeSpec* FindNode(const BoardArgs& board, int node) {
  for (const NodeSpec& spec : board.nodes) {
    if (spec.node == node) return &spec;
  }
  return nullptr;
}

std::string BoardOptionsUsage() {
  return "  --node N:SCREEN_FILE:KEY_FIFO:NODE_FOLDER\n"
         "                    a node: its door's TIVA_VIDEO file, its TIVA_LOCAL_KEYS FIFO\n"
         "                    and the folder its drop file lies in (repeat for each node)\n"
         "  --system FOLDER   the RemoteAccess system folder (UserOn.BBS)\n"
         "  --node-files FOLDER\n"
         "                    where UserDoes.N and NODEn.RA lie (default: the folder\n"
         "                    Config.RA names, in the system folder; else the system folder)\n"
         "  --log FILE        the system log\n";
}

}  // namespace tiva::board
