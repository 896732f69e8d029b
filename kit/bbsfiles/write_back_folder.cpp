#include "kit/bbsfiles/write_back_folder.h"

#include "kit/core/host_notes.h"

namespace tiva {

bool DropFileWrittenBack(const DoorState& state) {
  const FilesState& files = state.files;
  if (files.BbsKind == bbs_kind::kRemoteAccess) return true;
  if (files.BbsKind != bbs_kind::kRegistered || files.BbsTypeSelection >= files.BbsTypes.size()) return false;
  return files.BbsTypes[files.BbsTypeSelection].written_back;
}

std::string WriteBackFolderProblem(DoorState& state) {
  if (!DropFileWrittenBack(state) || state.platform.files == nullptr) return {};
  const std::string& folder = state.files.CurrentDir;
  const std::string cause = state.platform.files->NewFileProblem(folder);
  if (cause.empty()) return {};
  return "the drop file cannot be written back: " + cause + " (" + HostPathText(state, folder) +
         " cannot take a new file)";
}

void CheckWriteBackFolder(DoorState& state) {
  if (const std::string problem = WriteBackFolderProblem(state); !problem.empty()) NoteHostProblem(state, problem);
}

}  // namespace tiva
