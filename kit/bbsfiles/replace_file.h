// replace_file.h — writing a BBS file back so that it can never be found
// half written: the new content goes to a new file beside it, reaches the
// disk, and only then takes the old file's place in one rename.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace tiva {

// The step of a replacement that failed.
enum class ReplaceStep {
  kNone,
  kOpen,
  kRead,
  kMake,
  kCreate,
  kWrite,
  kSync,
  kCopyOwner,
  kClose,
  kRename,
  kSyncDirectory
};

struct [[nodiscard]] ReplaceOutcome {
  ReplaceStep failed = ReplaceStep::kNone;
  IoResult result;  // the failed step's error and the host's cause
  // True once the new content is in the file's place, even when the
  // directory could not then be synced (failed is kSyncDirectory).
  bool replaced = false;
  bool ok() const { return failed == ReplaceStep::kNone; }
};

// Gives the new content for the file's present `old` content; an empty
// result means there is nothing to write (the caller says why), and the
// file stays as it is.
using MakeContent = std::function<std::string(std::string_view old)>;

// Replaces the file at `path` (which must exist; its name is matched
// without regard to case and kept) with make(old content):
//  1. opens it for reading and writing with no other program let in (DOS
//     mode 12h), and keeps it so until the end, as a write in place did;
//     reads it whole (at most `max_bytes`);
//  2. creates path + ".new" (one left by a run that was killed is removed
//     first), writes the content, syncs it to the disk, gives it the old
//     file's permissions and owner, closes it;
//  3. renames it over `path`, then syncs the directory.
// On a failure before the rename the file at `path` is byte for byte as
// it was and the new file is removed. The outcome names the step.
ReplaceOutcome ReplaceFileWhole(Files& files, std::string_view path, std::size_t max_bytes, const MakeContent& make);

// The new file's name beside `path`.
std::string ReplacementPath(std::string_view path);

// What failed, in words for the sysop: the host's cause where it gave one
// ("no space left on device"), else the DOS error's name.
std::string ReplaceFailureText(const ReplaceOutcome& outcome);

}  // namespace tiva
