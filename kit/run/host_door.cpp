#include "kit/run/host_door.h"

#include <cstdio>
#include <memory>
#include <string>

#include "kit/run/run_program.h"
#include "platform/host_platform.h"

namespace tiva {

namespace {

void PrintNotice(std::string_view program_name, const std::string& notice) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_name.size()), program_name.data(), notice.c_str());
}

}  // namespace

int RunDoorOnHost(std::string_view program_name, const std::function<void(DoorState&)>& door_main) {
  std::string error;
  std::unique_ptr<HostPlatform> host = HostPlatform::Create(&error);
  if (!host) {
    PrintNotice(program_name, error);
    return 1;
  }
  for (const std::string& notice : host->StartNotices()) PrintNotice(program_name, notice);
  const ProgramOutcome outcome = RunProgram(host->platform(), door_main);
  host.reset();  // gives the sysop's terminal back before anything is printed
  for (const std::string& notice : outcome.notices) PrintNotice(program_name, notice);
  return outcome.code;
}

}  // namespace tiva
