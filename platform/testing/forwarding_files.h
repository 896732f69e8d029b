// forwarding_files.h — a Files that hands every call to another one, for
// test wrappers that change only a few operations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace tiva {

class ForwardingFiles : public Files {
 public:
  // Keeps a reference, not a copy, so the inner Files must outlive this object.
  explicit ForwardingFiles(Files& inner) : inner_(inner) {}

  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override { return inner_.Open(path, mode); }
  IoValue<FileHandle> Create(std::string_view path, std::uint8_t mode) override { return inner_.Create(path, mode); }
  IoValue<FileHandle> CreateNew(std::string_view path, std::uint8_t mode) override {
    return inner_.CreateNew(path, mode);
  }
  IoValue<std::size_t> Read(FileHandle file, std::span<std::uint8_t> buffer) override {
    return inner_.Read(file, buffer);
  }
  IoResult Write(FileHandle file, std::span<const std::uint8_t> bytes) override { return inner_.Write(file, bytes); }
  IoResult Seek(FileHandle file, std::uint64_t offset) override { return inner_.Seek(file, offset); }
  IoResult SeekEnd(FileHandle file) override { return inner_.SeekEnd(file); }
  IoValue<std::uint64_t> Size(FileHandle file) override { return inner_.Size(file); }
  IoResult Close(FileHandle file) override { return inner_.Close(file); }
  IoResult Lock(FileHandle file, std::uint64_t offset, std::uint64_t length) override {
    return inner_.Lock(file, offset, length);
  }
  IoResult Unlock(FileHandle file, std::uint64_t offset, std::uint64_t length) override {
    return inner_.Unlock(file, offset, length);
  }
  IoResult Sync(FileHandle file) override { return inner_.Sync(file); }
  IoResult CopyOwnerAndMode(std::string_view like, FileHandle file) override {
    return inner_.CopyOwnerAndMode(like, file);
  }
  IoResult Rename(std::string_view from, std::string_view to) override { return inner_.Rename(from, to); }
  IoResult SyncDirectory(std::string_view path) override { return inner_.SyncDirectory(path); }
  bool Exists(std::string_view path) override { return inner_.Exists(path); }
  IoResult Delete(std::string_view path) override { return inner_.Delete(path); }
  IoValue<std::string> CurrentDirectory() override { return inner_.CurrentDirectory(); }
  IoResult ChangeDirectory(std::string_view path) override { return inner_.ChangeDirectory(path); }
  std::string FullPath(std::string_view path) override { return inner_.FullPath(path); }
  IoValue<std::string> HostPath(std::string_view path) override { return inner_.HostPath(path); }
  IoValue<std::string> ProgramPath() override { return inner_.ProgramPath(); }
  std::string NewFileProblem(std::string_view directory) override { return inner_.NewFileProblem(directory); }

 protected:
  // Protected so that a wrapper's override can still reach the real operation, before or after its
  // own change.
  Files& inner_;
};

}  // namespace tiva
