/*
 * Writes and removes this node's user-does line, ignoring failures in both; only the write also
 * depends on MultiNode.
 */
#include "kit/bbsfiles/user_does.h"

#include <string>

#include "kit/bbsfiles/exclusive_file.h"
#include "kit/bbsfiles/node_files.h"

namespace tiva {

void WriteUserDoes(DoorState& state, std::string_view text) {
  if (state.files.ConfigRa.MultiNode() == 0 || state.files.NodeUnknown) return;
  // The cut comes before the line end, so the file holds at most 72 bytes.
  const std::string line = std::string(text.substr(0, kUserDoesTextMax)) + "\r\n";
  (void)ReplaceFileExclusively(state, UserDoesPath(state), line);
}

void DeleteUserDoes(DoorState& state) {
  if (state.files.NodeUnknown) return;
  (void)state.platform.files->Delete(UserDoesPath(state));
}

}  // namespace tiva
