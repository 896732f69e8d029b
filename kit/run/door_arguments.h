// door_arguments.h — what the command line a BBS starts a door with may
// say: the drop file, the node and the caller's link.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door_state.h"

namespace tiva {

struct DoorArguments {
  std::string drop_file;  // empty: none named
  std::uint8_t node = 0;  // 0: none named
  std::string link;       // in TIVA_COMn's form; empty: none named
  // Words the kit does not know (a BBS's door line may pass its own, such
  // as a node or user number): ignored, and named once for the sysop.
  std::vector<std::string> ignored;
};

struct ParsedDoorArguments {
  DoorArguments arguments;
  // Empty when every argument was understood; otherwise what is wrong,
  // for the usage line.
  std::string problem;
};

// The arguments (after the program name, which comes first in `argv` as
// main receives it): `-D PATH` / `--dropfile PATH`, `-N n` / `--node n`
// (1-255), `--link LINK`, each also as `--name=VALUE`; the last of each
// counts. Any other word is kept in `ignored`; only a kit option without
// its value or with a value it cannot take is a problem.
ParsedDoorArguments ParseDoorArguments(std::span<const char* const> argv);

// The lines printed on the error stream for a command line that is not
// understood: "`program`: `problem`" and the usage, with `other_forms`
// (e.g. " | --help | --version") after the arguments every door takes.
std::string DoorUsageLine(std::string_view program, std::string_view problem, std::string_view other_forms = {});

// Takes the arguments in, after KitInit and before StartDoor: the drop
// file's directory (or the folder -D names) becomes the current directory (so the BBS need not
// change it, and the exit handler changes back), the node is this node's,
// and the link is the caller's. A drop file whose directory cannot be
// entered ends the program with a message. Ignored words are named on the
// error stream and, once the log is known, in the system log.
void UseDoorArguments(DoorState& state, const DoorArguments& arguments);

}  // namespace tiva
