// tiva-sample-system: writes a small BBS tree for trying a door; see
// SampleSystemUsage for the command line.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/build_info.h"
#include "tools/sample_system.h"
#include "tools/sample_system_args.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const tiva::SampleSystemArgs parsed = tiva::ParseSampleSystemArgs(args);
  if (parsed.help) {
    std::cout << tiva::SampleSystemUsage();
    return 0;
  }
  if (parsed.version) {
    std::cout << "tiva-sample-system " << tiva::kSampleSystemVersion << '\n';
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "tiva-sample-system: " << parsed.error << "\n\n" << tiva::SampleSystemUsage();
    return 2;
  }
  const std::string error = tiva::WriteSampleSystem(parsed.directory, parsed.options);
  if (!error.empty()) {
    std::cerr << "tiva-sample-system: " << error << '\n';
    return 1;
  }
  std::cout << "Sample system written to " << parsed.directory << '\n';
  return 0;
}
