// user_on.h — UserOn.BBS, the BBS's list of who is on line on which node:
// the caller's record gives the node number at start, and takes the
// caller's name, alias and location around external programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/records/user_on.h"
#include "platform/io_result.h"

namespace tiva {

// What ReadUserOn found.
enum class UserOnSearch {
  kFound,
  kCallerMissing,  // no record holds the caller's name
  kFileMissing,    // UserOn.BBS could not be opened
};

// Looks through SystemDir's UserOn.BBS for the caller: the last record
// whose name is UserName exactly (case counts) gives NodeNumber,
// UserOnIndex and UserOnRecord, and sets UserOnFound. A file that cannot
// be opened, or a read error, ends the search quietly with what was found
// so far; a close error is a run-time error. On a multi-node system a
// search that finds nothing sets NodeUnknown: NodeNumber keeps its
// default then, but it may well be another node's.
UserOnSearch ReadUserOn(DoorState& state);

// How a walk through UserOn.BBS went: whether the file opened, and the
// result of closing it (the path for a message).
struct UserOnWalk {
  std::string path;
  bool opened = false;
  IoResult closed;
};

// Calls `take` with each whole record of SystemDir's UserOn.BBS and its
// index, in file order, each read while no other node writes it. A read
// error or a record cut short by the file's end ends the walk quietly.
UserOnWalk ForEachUserOnRecord(DoorState& state, const std::function<void(const UserOnRecord&, std::int32_t)>& take);

// The system-log line for a search that left the node unknown.
std::string_view UnknownNodeNote(UserOnSearch search);

// Puts the caller's name, alias and location into UserOnRecord and writes
// it back over the record it was read from. Does nothing when ReadUserOn
// found no record of the caller, so another node's record is never
// written; skips a file that cannot be opened (told once per run, see
// NoteNodeFileProblem). A seek, write or close error is a run-time error.
void UpdateUserOn(DoorState& state);

}  // namespace tiva
