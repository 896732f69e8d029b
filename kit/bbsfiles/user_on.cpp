#include "kit/bbsfiles/user_on.h"

#include <cstdint>
#include <limits>
#include <string>

#include "kit/bbsfiles/node_files.h"
#include "kit/bbsfiles/record_file.h"
#include "kit/bbsfiles/record_hold.h"
#include "kit/core/program_end.h"

namespace tiva {

namespace {

constexpr std::string_view kUserOnName = "UserOn.BBS";
// Every node reads and writes the file at any time.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyNone;
constexpr std::uint8_t kWriteMode = open_mode::kReadWrite | open_mode::kDenyNone;

std::string UserOnPath(const DoorState& state) { return state.files.SystemDir + std::string(kUserOnName); }

std::uint64_t OffsetOf(std::int32_t index) { return static_cast<std::uint64_t>(index) * kUserOnSize; }

// One record read while no other node writes it.
IoValue<std::size_t> ReadRecord(DoorState& state, FileHandle file, std::int32_t index, UserOnRecord& record) {
  const bool held = HoldRange(state, file, OffsetOf(index), kUserOnSize);
  IoValue<std::size_t> read = ReadFully(*state.platform.files, file, record.Bytes());
  if (held) ReleaseRange(state, file, OffsetOf(index), kUserOnSize);
  return read;
}

void TakeRecord(DoorState& state, const UserOnRecord& record, std::int32_t index) {
  state.NodeNumber = record.NodeNumber();
  state.files.UserOnIndex = index;
  state.files.UserOnRecord = record;
  state.files.UserOnFound = true;
}

// Reads every record to the end, the last match standing. A record cut
// short by the file's end is a read error, which ends the search as any
// other does.
UserOnSearch FindCaller(DoorState& state) {
  const Text<> user_name = state.files.ExitInfo.UserName();
  const UserOnWalk walk = ForEachUserOnRecord(state, [&](const UserOnRecord& record, std::int32_t index) {
    if (record.Name().view() == user_name.view()) TakeRecord(state, record, index);
  });
  if (!walk.opened) return UserOnSearch::kFileMissing;
  if (!walk.closed.ok()) RunError(walk.closed.error, walk.path);
  return state.files.UserOnFound ? UserOnSearch::kFound : UserOnSearch::kCallerMissing;
}

}  // namespace

UserOnWalk ForEachUserOnRecord(DoorState& state, const std::function<void(const UserOnRecord&, std::int32_t)>& take) {
  Files& files = *state.platform.files;
  UserOnWalk walk;
  walk.path = UserOnPath(state);
  const IoValue<FileHandle> file = files.Open(walk.path, kReadMode);
  if (!file.ok()) return walk;
  walk.opened = true;
  UserOnRecord record;
  for (std::int32_t index = 0; index < std::numeric_limits<std::int32_t>::max(); ++index) {
    const IoValue<std::size_t> read = ReadRecord(state, file.value, index, record);
    if (!read.ok() || read.value < kUserOnSize) break;
    take(record, index);
  }
  walk.closed = files.Close(file.value);
  return walk;
}

UserOnSearch ReadUserOn(DoorState& state) {
  state.files.UserOnFound = false;
  const UserOnSearch search = FindCaller(state);
  // A single-node system has one node: nothing to mistake it for.
  state.files.NodeUnknown = search != UserOnSearch::kFound && state.files.ConfigRa.MultiNode() != 0;
  return search;
}

std::string_view UnknownNodeNote(UserOnSearch search) {
  if (search == UserOnSearch::kFileMissing) return "UserOn.BBS could not be read; node files left alone.";
  return "Caller not found in UserOn.BBS; node files left alone.";
}

void UpdateUserOn(DoorState& state) {
  // Without the caller's own record any record written would be another
  // node's (or a blank over one).
  if (!state.files.UserOnFound) return;
  UserOnRecord& record = state.files.UserOnRecord;
  const ExitInfoRecord& info = state.files.ExitInfo;
  record.SetName(info.UserName().view());
  record.SetAlias(info.UserHandle().view());
  record.SetLocation(info.UserCity().view());

  Files& files = *state.platform.files;
  const std::string path = UserOnPath(state);
  const IoValue<FileHandle> file = files.Open(path, kWriteMode);
  if (!file.ok()) return NoteNodeFileProblem(state, path, {file.error, file.host_error});
  const std::uint64_t offset = OffsetOf(state.files.UserOnIndex);
  const IoResult sought = files.Seek(file.value, offset);
  if (!sought.ok()) FailAfterClose(files, file.value, sought.error, path);
  // Other nodes read the file at any time: none may see the record half
  // written.
  const bool held = HoldRange(state, file.value, offset, kUserOnSize);
  const IoResult written = files.Write(file.value, record.Bytes());
  if (held) ReleaseRange(state, file.value, offset, kUserOnSize);
  if (!written.ok()) FailAfterClose(files, file.value, written.error, path);
  const IoResult closed = files.Close(file.value);
  if (!closed.ok()) RunError(closed.error, path);
}

}  // namespace tiva
