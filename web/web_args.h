// web_args.h — tiva-web's command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "board/board_args.h"

namespace tiva::web {

struct WebArgs {
  board::BoardArgs board;
  std::string listen = "127.0.0.1:8037";  // ADDRESS:PORT; port 0 takes a free one
  std::string token;                      // empty: a random one is made at start
  bool token_given = false;               // by --token or --token-file: not printed
  bool read_only = false;                 // the board is shown; no keys, no node messages
  bool open_keys = false;                 // on the loopback address, keys and messages need no token
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line; empty when nothing
};

// Reads the arguments after the program's name. At least one --node is
// needed, unless --help or --version (which win over anything else).
WebArgs ParseWebArgs(std::span<const std::string_view> args);

// True when the listen address is a loopback one (127.x.x.x, localhost,
// [::1]): only then may a page be read without the token.
bool ListensOnLoopback(std::string_view listen);

std::string WebUsage();

}  // namespace tiva::web
