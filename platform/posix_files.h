// posix_files.h — the host's file system seen through DOS eyes: DOS paths
// mapped to host paths (host_path.h), DOS sharing modes and record locks
// (share_lock.h), DOS error numbers.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/share_lock.h"

namespace tiva {

// A sharing conflict on open or create gives error 5 (access denied), as
// DOS reports it with file sharing loaded; Read on a handle opened for
// writing only, and Write on one opened for reading only, give 5 as well.
// Only regular files open; anything else in a file's place gives 5 before
// anything of it is read. A handle opened for reading only has a host
// descriptor that cannot write, so its record locks are shared ones: they
// keep out the locks of handles that write, not those of other readers.
// Handles are host descriptors (close-on-exec), valid until Close or the
// object's end, which closes whatever is still open.
class PosixFiles : public Files {
 public:
  // `environment` (for TIVA_DRIVE_x) must outlive this object.
  explicit PosixFiles(const Environment& environment) : environment_(environment) {}
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override;
  // Empties an existing file only after its sharing allowed the open.
  IoValue<FileHandle> Create(std::string_view path, std::uint8_t mode) override;
  IoValue<FileHandle> CreateNew(std::string_view path, std::uint8_t mode) override;

  IoValue<std::size_t> Read(FileHandle file, std::span<std::uint8_t> buffer) override;
  IoResult Write(FileHandle file, std::span<const std::uint8_t> bytes) override;
  IoResult Seek(FileHandle file, std::uint64_t offset) override;
  IoResult SeekEnd(FileHandle file) override;
  IoValue<std::uint64_t> Size(FileHandle file) override;
  IoResult Close(FileHandle file) override;
  IoResult Lock(FileHandle file, std::uint64_t offset, std::uint64_t length) override;
  IoResult Unlock(FileHandle file, std::uint64_t offset, std::uint64_t length) override;

  IoResult Sync(FileHandle file) override;
  // Permissions first, then owner and group; a refused change of owner
  // still tries the group alone, and a refused group is left as it is.
  IoResult CopyOwnerAndMode(std::string_view like, FileHandle file) override;
  IoResult Rename(std::string_view from, std::string_view to) override;
  IoResult SyncDirectory(std::string_view path) override;

  bool Exists(std::string_view path) override;
  // Deletes a file (error 5 for a directory). Sharing is not checked: the
  // host lets open files be deleted.
  IoResult Delete(std::string_view path) override;

  IoValue<std::string> CurrentDirectory() override;
  IoResult ChangeDirectory(std::string_view path) override;
  // Only makes a relative path absolute; "." and ".." stay as written,
  // except the ".." that would climb above a mapped drive's root.
  std::string FullPath(std::string_view path) override;
  // The path with every existing component matched; a missing last
  // component is kept as given. Relative paths come back absolute.
  IoValue<std::string> HostPath(std::string_view path) override;
  IoValue<std::string> ProgramPath() override;
  std::string NewFileProblem(std::string_view directory) override;

 private:
  enum class Disposition { kExisting, kCreateOrTruncate, kCreateNew };
  struct OpenFile {
    ShareMode mode;
    LockAccess access;  // what the descriptor itself allows
  };

  IoValue<FileHandle> OpenWith(std::string_view path, std::uint8_t mode, Disposition disposition);
  const OpenFile* Find(FileHandle file) const;

  const Environment& environment_;
  std::map<FileHandle, OpenFile> open_files_;
};

}  // namespace tiva
