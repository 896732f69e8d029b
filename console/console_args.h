// console_args.h — the console's command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tiva::console {

struct ConsoleArgs {
  std::string video;  // the door's TIVA_VIDEO file
  std::string keys;   // the door's TIVA_LOCAL_KEYS FIFO
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line; empty when nothing
};

// Reads the arguments after the program's name: `--video FILE` and
// `--keys FIFO` (also as `--video=FILE`, `--keys=FIFO`), both needed, or
// `--help` or `--version`, which win over anything else.
ConsoleArgs ParseConsoleArgs(std::span<const std::string_view> args);

// The text --help prints.
std::string ConsoleUsage();

}  // namespace tiva::console
