// tiva-node: who is on, and node messages, from the command line.
#include <cstdio>
#include <string_view>
#include <vector>

#include "board/node_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const tiva::board::NodeCommandResult result = tiva::board::RunNodeCommand(args);
  std::fputs(result.out.c_str(), stdout);
  std::fputs(result.err.c_str(), stderr);
  if (std::fflush(stdout) != 0) return 1;
  return result.exit_code;
}
