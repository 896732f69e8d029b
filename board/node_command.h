// node_command.h — tiva-node: `who` (the who's-on listing as text) and
// `send NODE TEXT` (a node message), for scripts and for sysops without a
// browser.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tiva::board {

struct NodeCommandResult {
  int exit_code = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// Runs the command the arguments after the program's name give.
NodeCommandResult RunNodeCommand(std::span<const std::string_view> args);

}  // namespace tiva::board
