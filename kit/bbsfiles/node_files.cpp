#include "kit/bbsfiles/node_files.h"

#include "kit/core/host_notes.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/path_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

std::string NodeFilesDir(const DoorState& state) {
  std::string dir = PathWithBackslash(state.files.ConfigRa.NodeFilesDir().view());
  return dir.empty() ? state.files.SystemDir : dir;
}

std::string UserDoesPath(const DoorState& state) {
  return NodeFilesDir(state) + "UserDoes." + NumberToText(state.NodeNumber).str();
}

std::string NodeMessagePath(const DoorState& state) {
  return NodeFilesDir(state) + "NODE" + NumberToText(state.NodeNumber).str() + ".RA";
}

void NoteNodeFileProblem(DoorState& state, std::string_view path, const IoResult& failure) {
  if (state.files.NodeFileProblemTold) return;
  state.files.NodeFileProblemTold = true;
  NoteHostProblem(state, HostPathText(state, path) + " cannot be written (" +
                             IoErrorText(failure.error, failure.host_error) +
                             "); the other nodes may not see what the caller on this node does");
}

}  // namespace tiva
