// command_line.h — what a person may ask the door by hand: `--version`
// and `--help`. What a BBS may tell it (the drop file, the node, the
// caller's link) the kit takes.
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
