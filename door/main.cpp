// The door program: the host platform, the kit's frame, and Quibo.
#include <cstddef>
#include <cstdio>

#include "door/command_line.h"
#include "door/quibo.h"
#include "kit/run/run_program.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
  // Answered before anything else: no file is touched, the terminal is left
  // as it is.
  if (const std::optional<std::string> reply = quibo::CommandLineReply({argv, static_cast<std::size_t>(argc)})) {
    std::fputs(reply->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const quibo::ParsedArguments parsed = quibo::ParseDoorArguments({argv, static_cast<std::size_t>(argc)});
  if (!parsed.problem.empty()) {
    // Ends as a start that fails does, before anything is touched.
    std::fputs(quibo::UsageLine(parsed.problem).c_str(), stderr);
    return 1;
  }
  std::string error;
  std::unique_ptr<tiva::HostPlatform> host = tiva::HostPlatform::Create(&error);
  if (!host) {
    std::fprintf(stderr, "quibo: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& notice : host->StartNotices()) std::fprintf(stderr, "quibo: %s\n", notice.c_str());
  const tiva::ProgramOutcome outcome = tiva::RunProgram(host->platform(), [&parsed](tiva::DoorState& state) {
    tiva::UseDoorArguments(state, parsed.arguments);
    quibo::QuiboMain(state);
  });
  host.reset();  // gives the sysop's terminal back before anything is printed
  for (const std::string& notice : outcome.notices) std::fprintf(stderr, "quibo: %s\n", notice.c_str());
  return outcome.code;
}
