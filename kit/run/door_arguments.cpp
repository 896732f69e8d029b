#include "kit/run/door_arguments.h"

#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/path_text.h"

namespace tiva {

namespace {

void EnterDropFileDirectory(DoorState& state, const std::string& drop_file) {
  Files& files = *state.platform.files;
  const std::string full = files.FullPath(drop_file);
  const std::string dir = DirectoryOf(full);
  if (const IoResult entered = files.ChangeDirectory(dir); !entered.ok()) {
    NoteHostProblem(state, "the drop file's directory " + HostPathText(state, dir) +
                               " cannot be entered: " + DosErrorText(entered.error));
    WriteHaltingLine(state, " \xFE No BBS system detected, halting !");
    Halt(0);
  }
  state.files.CurrentDir = PathWithBackslash(dir);
  state.files.DropFilePath = full;
}

}  // namespace

void UseDoorArguments(DoorState& state, const DoorArguments& arguments) {
  if (!arguments.drop_file.empty()) EnterDropFileDirectory(state, arguments.drop_file);
  if (arguments.node != 0) {
    state.files.CommandLineNode = arguments.node;
    state.NodeNumber = arguments.node;
  }
  state.link.CommandLineLink = arguments.link;
  if (!arguments.link.empty()) state.platform.link_named(arguments.link);
}

}  // namespace tiva
