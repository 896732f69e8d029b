#include "kit/bbsfiles/node_lock.h"

#include <array>
#include <cstdint>
#include <span>

#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/core/std_output.h"
#include "kit/util/date_time_text.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/text_utils.h"
#include "platform/files.h"

namespace tiva {

namespace {

// Every door on every node opens the file at once; the lock, not the
// sharing mode, keeps them apart.
constexpr std::uint8_t kLockFileMode = open_mode::kReadWrite | open_mode::kDenyNone;
// The record lock covers the first byte; the holder's text is written
// over the whole fixed-size record, so an older, longer text never shows.
constexpr std::size_t kLockTextSize = 32;
constexpr std::size_t kHhMmLength = 5;

IoValue<FileHandle> OpenLockFile(Files& files, const std::string& path) {
  IoValue<FileHandle> opened = files.Open(path, kLockFileMode);
  if (opened.ok() || opened.error != dos_error::kFileNotFound) return opened;
  // Made only when missing, and never emptied: another door may be
  // writing its text into it at this moment.
  opened = files.CreateNew(path, kLockFileMode);
  if (opened.ok()) return opened;
  return files.Open(path, kLockFileMode);
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

NodeLockHolder ReadHolder(Files& files, FileHandle file) {
  std::array<std::uint8_t, kLockTextSize> buffer{};
  if (!files.Seek(file, 0).ok()) return {};
  const IoValue<std::size_t> read = files.Read(file, buffer);
  if (!read.ok()) return {};
  return ParseNodeLockText(std::string_view(reinterpret_cast<const char*>(buffer.data()), read.value));
}

std::string InUseText(const DoorState& state, const NodeLockHolder& holder) {
  std::string text = "node " + std::to_string(state.NodeNumber) + " is in use";
  if (holder.process_id != 0) text += " by process " + std::to_string(holder.process_id);
  if (!holder.since.empty()) text += " since " + holder.since;
  return text;
}

[[noreturn]] void RefuseBusyNode(DoorState& state, const NodeLockHolder& holder) {
  state.files.NodeInUse = true;
  const std::string in_use = InUseText(state, holder);
  NoteHostProblem(state, in_use + "; this door leaves the node's files alone (lock " +
                             HostPathText(state, NodeLockPath(state)) + ")");
  WriteLine(state, " \xFE " + UpCaseText(in_use.substr(0, 1)).str() + in_use.substr(1) + ", halting !");
  Halt(0);
}

void NoteUnguarded(DoorState& state, std::string_view why) {
  NoteHostProblem(state, "the node's lock " + HostPathText(state, NodeLockPath(state)) + " cannot be taken (" +
                             std::string(why) + "); a second door on this node would not be kept out");
}

}  // namespace

std::string NodeLockPath(const DoorState& state) {
  return (state.files.NodeDir.empty() ? state.files.CurrentDir : state.files.NodeDir) + std::string(kNodeLockName);
}

std::string NodeLockText(int process_id, std::string_view hh_mm) {
  std::string text = std::to_string(process_id) + " " + std::string(hh_mm);
  text.resize(kLockTextSize - 2, ' ');
  return text + "\r\n";
}

NodeLockHolder ParseNodeLockText(std::string_view text) {
  NodeLockHolder holder;
  const std::size_t space = text.find(' ');
  std::int32_t id = 0;
  if (space == std::string_view::npos || !ParseInteger(text.substr(0, space), id) || id <= 0) return holder;
  holder.process_id = id;
  const std::string_view since = text.substr(space + 1, kHhMmLength);
  const bool looks_like_time = since.size() == kHhMmLength && since[2] == ':';
  if (looks_like_time) holder.since = std::string(since);
  return holder;
}

void TakeNodeLock(DoorState& state) {
  if (state.files.NodeLockHandle >= 0) return;
  Files& files = *state.platform.files;
  const std::string path = NodeLockPath(state);
  const IoValue<FileHandle> file = OpenLockFile(files, path);
  if (!file.ok()) return NoteUnguarded(state, IoErrorText(file.error, file.host_error));

  if (const IoResult locked = files.Lock(file.value, 0, 1); !locked.ok()) {
    if (locked.error != dos_error::kLockViolation) {
      (void)files.Close(file.value);
      return NoteUnguarded(state, IoErrorText(locked.error, locked.host_error));
    }
    const NodeLockHolder holder = ReadHolder(files, file.value);
    (void)files.Close(file.value);
    // A program the holder runs (another door, say) is the holder's own
    // business on the node: its parent is still waiting for it.
    const Environment* environment = state.platform.environment;
    if (environment != nullptr && holder.process_id != 0 && holder.process_id == environment->ParentProcessId()) return;
    RefuseBusyNode(state, holder);
  }
  state.files.NodeLockHandle = file.value;
  const int process_id = state.platform.environment != nullptr ? state.platform.environment->ProcessId() : 0;
  Text<> now = TimeText(*state.platform.clock, false, false);
  now.Truncate(kHhMmLength);
  // Only for the message of a door that comes second: a text that cannot
  // be written leaves the lock as good as it was.
  if (files.Seek(file.value, 0).ok()) (void)files.Write(file.value, Bytes(NodeLockText(process_id, now.view())));
}

void ReleaseNodeLock(DoorState& state) {
  if (state.files.NodeLockHandle < 0) return;
  Files& files = *state.platform.files;
  // While it is still held, the text is blanked: the file left behind
  // names no holder that is gone.
  if (files.Seek(state.files.NodeLockHandle, 0).ok())
    (void)files.Write(state.files.NodeLockHandle, Bytes(std::string(kLockTextSize - 2, ' ') + "\r\n"));
  (void)files.Close(state.files.NodeLockHandle);
  state.files.NodeLockHandle = -1;
}

}  // namespace tiva
