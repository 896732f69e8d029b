// command_line.h — what a person may ask the door by hand (`--version`,
// `--help`), and what a BBS may tell it: the drop file, the node and the
// caller's link.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "kit/run/door_arguments.h"

namespace quibo {

// The text to print for the first `--version` or `--help` in `argv` (as
// main receives it, the program name first), after which the program ends
// with exit code 0; nothing when the door is to run.
std::optional<std::string> CommandLineReply(std::span<const char* const> argv);

struct ParsedArguments {
  tiva::DoorArguments arguments;
  // Empty when every argument was understood; otherwise what is wrong,
  // for the usage line.
  std::string problem;
};

// The arguments (after the program name): `-D PATH` / `--dropfile PATH`,
// `-N n` / `--node n` (1-255), `--link SPEC`, each also as `--name=VALUE`.
ParsedArguments ParseDoorArguments(std::span<const char* const> argv);

// The line printed on the error stream for a command line that is not
// understood.
std::string UsageLine(const std::string& problem);

}  // namespace quibo
