// program_folder.h — the folder a program was started from, as whoever
// started it named it: a symbolic link to the program is not followed, so a
// link or a copy in a door folder makes that folder the program's own.
#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"

namespace tiva {

struct ProgramFolder {
  std::string folder;  // absolute, ending in '/'; empty when none was found
  // True when the program was named by a bare name and found on PATH: the
  // folder then holds programs rather than one program's own files.
  bool found_on_path = false;
};

// The folder of `argv0`. A name with a '/' gives its own folder, made
// absolute against `current_directory` without resolving any link; a bare
// name gives the first PATH folder that holds an executable file of that
// name (an empty PATH entry is the current directory, as the shell takes
// it). Empty when `argv0` is empty or no PATH folder holds it.
ProgramFolder FolderOfProgram(std::string_view argv0, const Environment& environment,
                              std::string_view current_directory);

}  // namespace tiva
