#include "kit/bbsfiles/user_does.h"

#include <string>

#include "kit/bbsfiles/exclusive_file.h"
#include "kit/bbsfiles/node_files.h"

namespace tiva {

void WriteUserDoes(DoorState& state, std::string_view text) {
  if (state.files.ConfigRa.MultiNode() == 0 || state.files.NodeUnknown) return;
  const std::string line = std::string(text.substr(0, kUserDoesTextMax)) + "\r\n";
  const std::string path = UserDoesPath(state);
  const IoResult written = ReplaceFileExclusively(state, path, line);
  if (written.ok()) return;
  // An empty or cut line would tell the other nodes nothing true; no file
  // tells them the same without a lie.
  if (written.error != dos_error::kAccessDenied) (void)state.platform.files->Delete(path);
  NoteNodeFileProblem(state, path, written);
}

void DeleteUserDoes(DoorState& state) {
  if (state.files.NodeUnknown) return;
  (void)state.platform.files->Delete(UserDoesPath(state));
}

}  // namespace tiva
