// command_line.h — what a person may ask the door by hand: `--version` and
// `--help`. The BBS starts the door without arguments, and any other
// argument is left alone so that the door runs as it always does.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quibo {

// The text to print for the first `--version` or `--help` in `argv` (as
// main receives it, the program name first), after which the program ends
// with exit code 0; nothing when the door is to run.
std::optional<std::string> CommandLineReply(std::span<const char* const> argv);

}  // namespace quibo
