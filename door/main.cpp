// The door program: the kit's frame on the real host, and Quibo.
#include <cstddef>
#include <cstdio>

#include "door/command_line.h"
#include "door/quibo.h"
#include "kit/run/host_door.h"

int main(int argc, char** argv) {
  // Answered before anything else: no file is touched, the terminal is left
  // as it is.
  if (const std::optional<std::string> reply = quibo::CommandLineReply({argv, static_cast<std::size_t>(argc)})) {
    std::fputs(reply->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const tiva::DoorCheckFiles own_files{{"quibo.ctl"}, {"quibo"}};
  return tiva::RunDoorOnHost("quibo", argc, argv, quibo::QuiboMain, " | --help | --version", own_files);
}
