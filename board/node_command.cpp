#include "board/node_command.h"

#include <charconv>
#include <vector>

#include "board/board_args.h"
#include "board/node_message_writer.h"
#include "board/who_is_on.h"

namespace tiva::board {

namespace {

std::string Usage() {
  return "Usage: tiva-node [options] who\n"
         "       tiva-node [options] send NODE TEXT\n"
         "who lists who is on each node named with --node; send leaves a node\n"
         "message for the caller on NODE, shown at their door's next clear screen.\n\n" +
         BoardOptionsUsage() + "  --help, --version\n";
}

NodeCommandResult Fail(const std::string& why, int code = 2) {
  return {code, {}, "tiva-node: " + why + (code == 2 ? "\n(tiva-node --help tells more)\n" : "\n")};
}

}  // namespace

NodeCommandResult RunNodeCommand(std::span<const std::string_view> args) {
  BoardArgs board;
  std::vector<std::string> words;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    std::string error;
    if (arg == "--help" || arg == "-h") return {0, Usage(), {}};
    if (arg == "--version") return {0, std::string("tiva-node ") + TIVA_VERSION + "\n", {}};
    if (TakeBoardArg(args, index, board, error)) {
      if (!error.empty()) return Fail(error);
    } else if (arg.starts_with("--")) {
      return Fail("unknown argument \"" + std::string(arg) + "\"");
    } else {
      words.emplace_back(arg);
    }
  }
  if (words.empty()) return Fail("say who or send");
  std::string warning;
  FindNodeFilesFolder(board, warning);
  const std::string warned = warning.empty() ? std::string() : "tiva-node: " + warning + "\n";
  if (words[0] == "who" && words.size() == 1) {
    if (board.nodes.empty()) return Fail("name the nodes with --node");
    return {0, WhoListing(ReadWhoIsOn(board)), warned};
  }
  if (words[0] == "send" && words.size() == 3) {
    int node = 0;
    const std::string& number = words[1];
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), node);
    if (ec != std::errc() || end != number.data() + number.size() || node < 1 || node > kMaxNode) {
      return Fail("send: " + number + " is not a node number from 1 to 255");
    }
    const std::string folder = NodeFilesFolder(board);
    if (folder.empty()) return Fail("send: name the system folder with --system (or --node-files)");
    const std::string error = LeaveNodeMessage(folder, node, words[2]);
    if (!error.empty()) return Fail(error, 1);
    return {0, {}, warned};
  }
  return Fail("not a command: say who, or send NODE TEXT");
}

}  // namespace tiva::board
