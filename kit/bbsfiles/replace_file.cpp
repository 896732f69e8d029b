#include "kit/bbsfiles/replace_file.h"

#include <array>
#include <cstdint>
#include <span>

#include "kit/util/dos_error_text.h"

namespace tiva {

namespace {

// The file being replaced: read and written by this program alone while
// the replacement is made, as the BBS's own write-back rules ask.
constexpr std::uint8_t kHoldMode = open_mode::kReadWrite | open_mode::kDenyAll;
// The new file: written, and nobody else opens it before it is complete.
constexpr std::uint8_t kNewFileMode = open_mode::kWrite | open_mode::kDenyAll;

ReplaceOutcome Failed(ReplaceStep step, IoResult result) { return {step, result, false}; }

// The whole of `file`, at most `max_bytes` (error 101 beyond: such a file
// is not the one the BBS wrote).
IoValue<std::string> ReadAll(Files& files, FileHandle file, std::size_t max_bytes) {
  std::string content;
  std::array<std::uint8_t, 4096> buffer{};
  for (;;) {
    const IoValue<std::size_t> read = files.Read(file, buffer);
    if (!read.ok()) return IoValue<std::string>::Fail(read.error, read.host_error);
    if (read.value == 0) return {content};
    content.append(reinterpret_cast<const char*>(buffer.data()), read.value);
    if (content.size() > max_bytes) return IoValue<std::string>::Fail(dos_error::kReadPastEnd);
  }
}

// A new file left by a run that was killed halfway is stale: this node's
// door is the only one that makes it.
IoValue<FileHandle> CreateReplacement(Files& files, const std::string& path) {
  IoValue<FileHandle> made = files.CreateNew(path, kNewFileMode);
  if (made.ok() || !files.Exists(path)) return made;
  if (!files.Delete(path).ok()) return made;
  return files.CreateNew(path, kNewFileMode);
}

// Writes, syncs and closes the new file; the first failure, its step.
ReplaceOutcome FillReplacement(Files& files, FileHandle file, std::string_view like, std::string_view content) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
  if (const IoResult written = files.Write(file, std::span(bytes, content.size())); !written.ok())
    return Failed(ReplaceStep::kWrite, written);
  if (const IoResult synced = files.Sync(file); !synced.ok()) return Failed(ReplaceStep::kSync, synced);
  if (const IoResult copied = files.CopyOwnerAndMode(like, file); !copied.ok())
    return Failed(ReplaceStep::kCopyOwner, copied);
  return {};
}

// Steps 2 and 3 of ReplaceFileWhole, with the old file held open.
ReplaceOutcome PutInPlace(Files& files, std::string_view path, std::string_view content) {
  const std::string new_path = ReplacementPath(path);
  const IoValue<FileHandle> made = CreateReplacement(files, new_path);
  if (!made.ok()) return Failed(ReplaceStep::kCreate, {made.error, made.host_error});
  ReplaceOutcome outcome = FillReplacement(files, made.value, path, content);
  const IoResult closed = files.Close(made.value);
  if (outcome.ok() && !closed.ok()) outcome = Failed(ReplaceStep::kClose, closed);
  if (outcome.ok()) {
    if (const IoResult renamed = files.Rename(new_path, path); !renamed.ok())
      outcome = Failed(ReplaceStep::kRename, renamed);
  }
  if (!outcome.ok()) {
    (void)files.Delete(new_path);  // the old file is still the BBS's record
    return outcome;
  }
  outcome.replaced = true;
  if (const IoResult synced = files.SyncDirectory(path); !synced.ok()) {
    outcome.failed = ReplaceStep::kSyncDirectory;
    outcome.result = synced;
  }
  return outcome;
}

}  // namespace

std::string ReplacementPath(std::string_view path) { return std::string(path) + ".new"; }

ReplaceOutcome ReplaceFileWhole(Files& files, std::string_view path, std::size_t max_bytes, const MakeContent& make) {
  const IoValue<FileHandle> held = files.Open(path, kHoldMode);
  if (!held.ok()) return Failed(ReplaceStep::kOpen, {held.error, held.host_error});
  ReplaceOutcome outcome;
  const IoValue<std::string> old = ReadAll(files, held.value, max_bytes);
  if (!old.ok()) {
    outcome = Failed(ReplaceStep::kRead, {old.error, old.host_error});
  } else if (const std::string content = make(old.value); content.empty()) {
    outcome = Failed(ReplaceStep::kMake, {});
  } else {
    outcome = PutInPlace(files, path, content);
  }
  // Only read and kept: its close can lose nothing.
  (void)files.Close(held.value);
  return outcome;
}

std::string ReplaceFailureText(const ReplaceOutcome& outcome) {
  return IoErrorText(outcome.result.error, outcome.result.host_error);
}

}  // namespace tiva
