#include "kit/bbsfiles/who_is_on.h"

#include <string>

#include "kit/bbsfiles/node_files.h"
#include "kit/bbsfiles/retry_while_held.h"
#include "kit/bbsfiles/user_on.h"
#include "kit/records/user_on.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Write access, and nobody else may write meanwhile: the node that shows
// the file opens it denying writes, so a message is never taken half written.
constexpr std::uint8_t kMessageWriteMode = open_mode::kWrite | open_mode::kDenyWrite;
constexpr int kMessageWaitMs = 1000;
constexpr int kMessageRetryMs = 20;

IoValue<FileHandle> OpenForAppend(Files& files, const std::string& path) {
  IoValue<FileHandle> opened = files.Open(path, kMessageWriteMode);
  if (!opened.ok() && opened.error == dos_error::kFileNotFound) opened = files.CreateNew(path, kMessageWriteMode);
  return opened;
}

}  // namespace

std::vector<NodeCaller> WhoIsOn(DoorState& state) {
  std::vector<NodeCaller> callers;
  // Only read: a close that fails loses nothing.
  (void)ForEachUserOnRecord(state, [&](const UserOnRecord& record, std::int32_t) {
    if (Trim(record.Name().view()).empty()) return;  // a node with nobody on it
    callers.push_back(NodeCaller{record.NodeNumber(), record.Name(), record.Alias(), record.Location()});
  });
  return callers;
}

IoResult SendNodeMessage(DoorState& state, int node, std::string_view text) {
  if (node < 1 || node > 255) return IoResult{dos_error::kPathNotFound};
  Files& files = *state.platform.files;
  const std::string path = NodeFilesDir(state) + "NODE" + NumberToText(node).str() + ".RA";
  const IoValue<FileHandle> opened = RetryWhileHeld(
      state, kMessageWaitMs, kMessageRetryMs, [&] { return OpenForAppend(files, path); },
      [](int error) { return error == dos_error::kAccessDenied; });
  if (!opened.ok()) return IoResult{opened.error};
  std::string line(text);
  line += "\r\n";
  IoResult result = files.SeekEnd(opened.value);
  if (result.ok()) {
    result = files.Write(opened.value, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  }
  const IoResult closed = files.Close(opened.value);
  return result.ok() ? closed : result;
}

}  // namespace tiva
