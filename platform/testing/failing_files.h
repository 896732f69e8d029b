// failing_files.h — a Files that fails a chosen operation the way a full
// or broken disk does, for tests of what a failure must leave behind.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/testing/forwarding_files.h"

namespace tiva {

// The operations a test may make fail.
enum class FileStep { kNone, kOpen, kCreate, kWrite, kSync, kCopyOwner, kRename, kSyncDirectory, kClose };

// Forwards to `inner`, except that the operation `fail` answers `failure`
// (by default a full disk: error 101 with ENOSPC) without doing anything;
// a failing Close still closes. Opens of files that exist count as kOpen,
// creates (of any kind) as kCreate. `calls` counts the failing
// operation's calls, so a test can see that it was reached.
class FailingFiles : public ForwardingFiles {
 public:
  explicit FailingFiles(Files& inner) : ForwardingFiles(inner) {}

  FileStep fail = FileStep::kNone;
  IoResult failure{dos_error::kDiskWriteError, ENOSPC};
  int calls = 0;

  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override {
    if (Fails(FileStep::kOpen)) return IoValue<FileHandle>::Fail(failure.error, failure.host_error);
    return inner_.Open(path, mode);
  }
  IoValue<FileHandle> Create(std::string_view path, std::uint8_t mode) override {
    if (Fails(FileStep::kCreate)) return IoValue<FileHandle>::Fail(failure.error, failure.host_error);
    return inner_.Create(path, mode);
  }
  IoValue<FileHandle> CreateNew(std::string_view path, std::uint8_t mode) override {
    if (Fails(FileStep::kCreate)) return IoValue<FileHandle>::Fail(failure.error, failure.host_error);
    return inner_.CreateNew(path, mode);
  }
  IoResult Write(FileHandle file, std::span<const std::uint8_t> bytes) override {
    return Fails(FileStep::kWrite) ? failure : inner_.Write(file, bytes);
  }
  IoResult Sync(FileHandle file) override { return Fails(FileStep::kSync) ? failure : inner_.Sync(file); }
  IoResult CopyOwnerAndMode(std::string_view like, FileHandle file) override {
    return Fails(FileStep::kCopyOwner) ? failure : inner_.CopyOwnerAndMode(like, file);
  }
  IoResult Rename(std::string_view from, std::string_view to) override {
    return Fails(FileStep::kRename) ? failure : inner_.Rename(from, to);
  }
  IoResult SyncDirectory(std::string_view path) override {
    return Fails(FileStep::kSyncDirectory) ? failure : inner_.SyncDirectory(path);
  }
  IoResult Close(FileHandle file) override {
    const IoResult closed = inner_.Close(file);
    return Fails(FileStep::kClose) ? failure : closed;
  }

 private:
  bool Fails(FileStep step) {
    if (step != fail) return false;
    ++calls;
    return true;
  }
};

}  // namespace tiva
