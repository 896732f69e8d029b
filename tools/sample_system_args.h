// sample_system_args.h — the command line of tiva-sample-system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/sample_system.h"

namespace tiva {

// What the command line asks for: a directory and the options, the help
// text, the version, or an error to show with the usage.
struct SampleSystemArgs {
  std::string directory;
  SampleSystemOptions options;
  bool help = false;
  bool version = false;
  std::string error;  // empty when the command line was understood
};

// The --help text.
std::string SampleSystemUsage();

// Parses the arguments after the program name.
SampleSystemArgs ParseSampleSystemArgs(const std::vector<std::string_view>& args);

}  // namespace tiva
