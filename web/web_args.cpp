#include "web/web_args.h"

#include <fstream>

namespace tiva::web {

namespace {

// The token is compared with what every request brings: a short one could
// be guessed.
constexpr std::size_t kShortestToken = 16;

bool ValidListen(std::string_view listen) {
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == listen.size()) return false;
  const std::string_view port = listen.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return std::stoul(std::string(port)) <= 65535;
}

}  // namespace

bool ListensOnLoopback(std::string_view listen) {
  const std::string_view host = listen.substr(0, listen.rfind(':'));
  // 127.x.x.x as numbers only: a host name that merely starts so may be
  // anywhere.
  const bool loopback_number =
      host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
  return loopback_number || host == "localhost" || host == "[::1]";
}

WebArgs ParseWebArgs(std::span<const std::string_view> args) {
  WebArgs parsed;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    std::string value;
    bool missing = false;
    std::string error;
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--version") {
      parsed.version = true;
    } else if (arg == "--read-only") {
      parsed.read_only = true;
    } else if (arg == "--keys-without-token") {
      parsed.open_keys = true;
    } else if (board::OptionValue(args, index, "--listen", value, missing)) {
      if (!missing && !ValidListen(value)) error = "--listen " + value + ": not ADDRESS:PORT";
      parsed.listen = value;
    } else if (board::OptionValue(args, index, "--token-file", value, missing)) {
      // Kept out of the command line, which every user of the machine sees.
      std::ifstream file(value);
      std::string token;
      if (!missing && !(file && std::getline(file, token))) error = "--token-file " + value + ": cannot be read";
      while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
      if (error.empty() && token.size() < kShortestToken) error = "--token-file: at least 16 characters, please";
      parsed.token = token;
      parsed.token_given = true;
    } else if (board::OptionValue(args, index, "--token", value, missing)) {
      parsed.token_given = true;
      if (!missing && value.size() < kShortestToken) error = "--token: at least 16 characters, please";
      if (value.find_first_of(" \t\r\n&=#?%+") != std::string::npos) error = "--token: letters and digits, please";
      parsed.token = value;
    } else if (!board::TakeBoardArg(args, index, parsed.board, error)) {
      error = "unknown argument \"" + std::string(arg) + "\"";
    }
    if (missing && error.empty()) error = std::string(arg) + " needs a value";
    if (parsed.error.empty()) parsed.error = error;
  }
  if (parsed.help || parsed.version) {
    parsed.error.clear();
  } else if (parsed.error.empty() && parsed.board.nodes.empty()) {
    parsed.error = "name at least one node with --node";
  }
  return parsed;
}

std::string WebUsage() {
  return "Usage: tiva-web --node N:SCREEN_FILE:KEY_FIFO:NODE_FOLDER ... [options]\n"
         "The sysop's board in a browser: every node's live screen, who is on,\n"
         "node messages and the system log, with keys to any node.\n\n" +
         board::BoardOptionsUsage() +
         "  --listen ADDRESS:PORT\n"
         "                    where to listen (default 127.0.0.1:8037; port 0 takes a free one)\n"
         "  --token TOKEN     the token every request must bring when not on 127.0.0.1, and\n"
         "                    keys and node messages always (default: a random one, printed)\n"
         "  --token-file FILE the token, from the first line of FILE\n"
         "  --keys-without-token\n"
         "                    on 127.0.0.1, take keys and node messages without the token\n"
         "  --read-only       show the board, take no keys and no node messages\n"
         "  --help, --version\n";
}

}  // namespace tiva::web
