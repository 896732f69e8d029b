#include "kit/run/host_door.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/door_files.h"
#include "kit/core/program_end.h"
#include "kit/run/door_arguments.h"
#include "kit/run/door_check.h"
#include "kit/run/run_program.h"
#include "kit/util/path_text.h"
#include "platform/descriptor_kind.h"
#include "platform/host_platform.h"
#include "platform/posix_environment.h"
#include "platform/posix_files.h"
#include "platform/program_folder.h"

namespace tiva {

namespace {

void PrintNotice(std::string_view program_name, const std::string& notice) {
  // A string_view need not end in a zero byte, so the name is printed by length, which printf
  // wants as an int.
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

// The pre-flight check on the host's files and settings alone: no console,
// screen file, key source or link is opened, and nothing is written.
int RunCheck(std::string_view program_name, std::string_view argv0, const DoorArguments& arguments,
             const DoorCheckFiles& check_files) {
  PosixEnvironment environment;
  PosixFiles files(environment);
  Platform platform;
  platform.files = &files;
  platform.environment = &environment;
  platform.descriptor_kind = DescriptorKindOf;
  DoorState state(platform);
  const IoValue<std::string> current = files.CurrentDirectory();
  const IoValue<std::string> program = files.ProgramPath();
  state.files.StartDir = current.ok() ? current.value : std::string(".");
  state.files.CurrentDir = PathWithBackslash(state.files.StartDir);
  state.files.ProgramDir = program.ok() ? DirectoryOf(program.value) : state.files.CurrentDir;
  UseStartedProgram(state, program_name, argv0);
  const std::vector<CheckLine> lines = CheckDoorSetUp(state, arguments, check_files);
  for (const CheckLine& line : lines) std::printf("%s\n", CheckLineText(line).c_str());
  const bool served = CallerCouldBeServed(lines);
  std::printf("%s\n", served ? "A caller could be served." : "A caller could not be served.");
  return std::fflush(stdout) == 0 && served ? 0 : 1;
}

}  // namespace

int RunDoorOnHost(std::string_view program_name, int argc, const char* const* argv,
                  const std::function<void(DoorState&)>& door_main, std::string_view other_usage,
                  const DoorCheckFiles& check_files) try {
  // "--check" anywhere asks for the pre-flight check with the other words.
  std::vector<const char*> words(argv, argv + (argv == nullptr || argc < 0 ? 0 : argc));
  const auto check = std::find_if(words.begin() + (words.empty() ? 0 : 1), words.end(), [](const char* word) {
    return word != nullptr && std::string_view(word) == "--check";
  });
  const bool checking = check != words.end();
  if (checking) words.erase(check);
  const ParsedDoorArguments parsed = ParseDoorArguments(words);
  if (!parsed.problem.empty()) {
    // Ends as a start that fails does, before anything is touched.
    std::fputs(DoorUsageLine(program_name, parsed.problem, other_usage).c_str(), stderr);
    return 1;
  }
  const std::string_view argv0 = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  if (checking) return RunCheck(program_name, argv0, parsed.arguments, check_files);
  std::string error;
  std::unique_ptr<HostPlatform> host = HostPlatform::Create(&error);
  if (!host) {
    PrintNotice(program_name, error);
    return 1;
  }
  for (const std::string& notice : host->StartNotices()) PrintNotice(program_name, notice);
  // A program named with its folder says where it was started from at
  // once; only one found on PATH needs the kit to look further.
  if (argv0.find('/') != std::string_view::npos) {
    Platform& platform = host->platform();
    const IoValue<std::string> current =
        argv0.starts_with('/') ? IoValue<std::string>{std::string("/")} : platform.files->CurrentDirectory();
    if (current.ok()) platform.program_folder = FolderOfProgram(argv0, *platform.environment, current.value).folder;
  }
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
