#include "kit/run/host_door.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "kit/core/door_files.h"
#include "kit/core/program_end.h"
#include "kit/run/door_arguments.h"
#include "kit/run/run_program.h"
#include "platform/host_platform.h"
#include "platform/program_folder.h"

namespace tiva {

namespace {

void PrintNotice(std::string_view program_name, const std::string& notice) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_name.size()), program_name.data(), notice.c_str());
}

// RunProgram catches what the door throws; this is for what fails around
// it (memory running out while the host services are built, say): the
// sysop still reads why, and main still gets the documented code.
int FailedAroundTheDoor(std::string_view program_name, std::string_view what) {
  PrintNotice(program_name, "the door failed: " + std::string(what));
  return kDoorFailedExitCode;
}

// The door's own files are looked for where the BBS started the program
// from, not where a link to it points.
void UseStartedProgram(DoorState& state, std::string_view door_name, std::string_view argv0) {
  const ProgramFolder started = FolderOfProgram(argv0, *state.platform.environment, state.files.StartDir);
  const std::string folder = started.folder.empty() ? state.files.ProgramDir : started.folder;
  SetDoorPlaces(state, folder, started.found_on_path, door_name);
}

}  // namespace

int RunDoorOnHost(std::string_view program_name, int argc, const char* const* argv,
                  const std::function<void(DoorState&)>& door_main, std::string_view other_usage) try {
  const ParsedDoorArguments parsed =
      ParseDoorArguments({argv, argv == nullptr || argc < 0 ? 0 : static_cast<std::size_t>(argc)});
  if (!parsed.problem.empty()) {
    // Ends as a start that fails does, before anything is touched.
    std::fputs(DoorUsageLine(program_name, parsed.problem, other_usage).c_str(), stderr);
    return 1;
  }
  std::string error;
  std::unique_ptr<HostPlatform> host = HostPlatform::Create(&error);
  if (!host) {
    PrintNotice(program_name, error);
    return 1;
  }
  for (const std::string& notice : host->StartNotices()) PrintNotice(program_name, notice);
  const std::string_view argv0 = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  const ProgramOutcome outcome = RunProgram(host->platform(), [&](DoorState& state) {
    UseStartedProgram(state, program_name, argv0);
    UseDoorArguments(state, parsed.arguments);
    door_main(state);
  });
  host.reset();  // gives the sysop's terminal back before anything is printed
  for (const std::string& notice : outcome.notices) PrintNotice(program_name, notice);
  return outcome.code;
} catch (const std::exception& failure) {
  return FailedAroundTheDoor(program_name, failure.what());
} catch (...) {
  return FailedAroundTheDoor(program_name, "an exception that is not a std::exception");
}

}  // namespace tiva
