/*
 * Builds the paths of this node's files. PathWithBackslash ends the configured directory properly,
 * but the fallback SystemDir is used as it stands, so it must already end in a separator.
 */
#include "kit/bbsfiles/node_files.h"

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

}  // namespace tiva
