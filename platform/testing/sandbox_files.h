// sandbox_files.h — the real files of one scratch directory and nothing
// else, for fuzz targets whose input names the files to open: a name from
// the input must not make a run read the host's files, or open a FIFO
// that blocks, or leave files behind that change the next run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host_path.h"
#include "platform/posix_files.h"

namespace tiva {

// Opens files for reading under `root` only; any other path is "file not
// found". Nothing is created, written, deleted or opened for writing:
// those are refused as "path not found", which no caller waits to try
// again. `current` stands in for the current directory (relative names
// are taken from there) and `program` for the running program's path; the
// process's own current directory is neither used nor changed.
class SandboxFiles : public PosixFiles {
 public:
  SandboxFiles(const Environment& environment, std::string root, std::string current, std::string program)
      : PosixFiles(environment),
        root_(std::move(root) + "/"),
        current_(std::move(current)),
        program_(std::move(program)) {}

  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override {
    if ((mode & kAccessBits) != open_mode::kRead) return IoValue<FileHandle>::Fail(dos_error::kPathNotFound);
    if (!Inside(path)) return IoValue<FileHandle>::Fail(dos_error::kFileNotFound);
    const IoValue<FileHandle> opened = PosixFiles::Open(Anchored(path), mode);
    if (opened.ok()) ++open_count_;
    return opened;
  }
  IoValue<FileHandle> Create(std::string_view, std::uint8_t) override {
    return IoValue<FileHandle>::Fail(dos_error::kPathNotFound);
  }
  IoValue<FileHandle> CreateNew(std::string_view, std::uint8_t) override {
    return IoValue<FileHandle>::Fail(dos_error::kPathNotFound);
  }
  IoResult Write(FileHandle, std::span<const std::uint8_t>) override { return {dos_error::kAccessDenied}; }
  IoResult Close(FileHandle file) override {
    const IoResult closed = PosixFiles::Close(file);
    if (closed.ok()) --open_count_;
    return closed;
  }
  bool Exists(std::string_view path) override { return Inside(path) && PosixFiles::Exists(Anchored(path)); }
  IoResult Delete(std::string_view) override { return {dos_error::kPathNotFound}; }
  IoValue<std::string> CurrentDirectory() override { return {current_}; }
  IoResult ChangeDirectory(std::string_view) override { return {dos_error::kPathNotFound}; }
  IoValue<std::string> ProgramPath() override { return {program_}; }
  std::string NewFileProblem(std::string_view) override { return {}; }  // nothing is made, not even to try

  // Files opened and not yet closed.
  int open_count() const { return open_count_; }

 private:
  static constexpr std::uint8_t kAccessBits = 0x07;

  std::string Anchored(std::string_view path) const {
    return path.empty() || IsRootedPath(path) ? std::string(path) : JoinHostPath(current_, path);
  }
  bool Inside(std::string_view path) {
    const IoValue<std::string> host = HostPath(Anchored(path));
    return host.ok() && host.value.starts_with(root_) && host.value.find("..") == std::string::npos;
  }

  std::string root_;
  std::string current_;
  std::string program_;
  int open_count_ = 0;
};

}  // namespace tiva
