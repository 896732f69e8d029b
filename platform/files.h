// files.h — DOS-style file access on the host: DOS paths mapped to host
// paths, names matched without regard to case, share modes and record locks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/io_result.h"

namespace tiva {

// DOS open mode byte: access in bits 0-2, sharing in bits 4-6.
namespace open_mode {
inline constexpr std::uint8_t kRead = 0x00;
inline constexpr std::uint8_t kWrite = 0x01;
inline constexpr std::uint8_t kReadWrite = 0x02;
inline constexpr std::uint8_t kCompatibility = 0x00;
inline constexpr std::uint8_t kDenyAll = 0x10;
inline constexpr std::uint8_t kDenyWrite = 0x20;
inline constexpr std::uint8_t kDenyRead = 0x30;
inline constexpr std::uint8_t kDenyNone = 0x40;
// The kit's default: read/write, compatibility sharing.
inline constexpr std::uint8_t kDefault = kReadWrite | kCompatibility;
}  // namespace open_mode

using FileHandle = int;

class Files {
 public:
  virtual ~Files() = default;

  // Opens an existing file with a DOS open mode. Errors: 2 no such file,
  // 3 no such directory, unmapped drive or a path that leads nowhere (a
  // loop of links), 5 access denied, refused by another open's sharing
  // mode, or not a regular file (a directory, FIFO, socket or device).
  virtual IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) = 0;
  // Creates the file, or empties an existing one, and opens it (the
  // errors of Open). An existing file is emptied only once its sharing has
  // let this open in: a create that another open refuses leaves the file
  // as it was.
  virtual IoValue<FileHandle> Create(std::string_view path, std::uint8_t mode) = 0;
  // Creates the file only if it does not exist yet (error 5 when it does).
  virtual IoValue<FileHandle> CreateNew(std::string_view path, std::uint8_t mode) = 0;

  // Reads up to buffer.size() bytes at the file position; 0 at the end.
  virtual IoValue<std::size_t> Read(FileHandle file, std::span<std::uint8_t> buffer) = 0;
  // Writes all bytes at the file position (error 101 when the disk refuses).
  virtual IoResult Write(FileHandle file, std::span<const std::uint8_t> bytes) = 0;
  virtual IoResult Seek(FileHandle file, std::uint64_t offset) = 0;
  // Moves the position to the end (for appending).
  virtual IoResult SeekEnd(FileHandle file) = 0;
  virtual IoValue<std::uint64_t> Size(FileHandle file) = 0;
  virtual IoResult Close(FileHandle file) = 0;
  // Record locks on byte ranges (error 33 when another holder has them).
  virtual IoResult Lock(FileHandle file, std::uint64_t offset, std::uint64_t length) = 0;
  virtual IoResult Unlock(FileHandle file, std::uint64_t offset, std::uint64_t length) = 0;

  // Forces what was written to the open `file` onto the disk (error 101
  // and the host's cause when the disk refuses).
  virtual IoResult Sync(FileHandle file) = 0;
  // Gives the open `file` the permissions, group and owner of the existing
  // file `like`, so that a file written in its place belongs to whoever the
  // old one did. Where the host lets this program change only some of them
  // (an owner other than itself needs the right to), the rest are kept as
  // far as allowed and that is no error; a `like` that is not there is.
  virtual IoResult CopyOwnerAndMode(std::string_view like, FileHandle file) = 0;
  // Renames the file `from` to `to`, replacing a file of that name in one
  // step: whoever opens `to` finds the old file or the new one, whole. The
  // last component of `to` is matched without regard to case, so the file
  // replaced keeps the name it had. Both must be in the same directory.
  virtual IoResult Rename(std::string_view from, std::string_view to) = 0;
  // Forces the directory that holds `path` onto the disk, so that a rename
  // made in it is not lost with the power.
  virtual IoResult SyncDirectory(std::string_view path) = 0;

  // True when a file or directory of that name exists (any attribute).
  virtual bool Exists(std::string_view path) = 0;
  virtual IoResult Delete(std::string_view path) = 0;

  // The current directory as a host path, without a trailing separator
  // except for the root.
  virtual IoValue<std::string> CurrentDirectory() = 0;
  virtual IoResult ChangeDirectory(std::string_view path) = 0;
  // The path made absolute against the current directory, kept in the
  // form it was given (a DOS path stays a DOS path).
  virtual std::string FullPath(std::string_view path) = 0;
  // The host path that `path` names (for messages and for spawning).
  virtual IoValue<std::string> HostPath(std::string_view path) = 0;
  // The running program's own full host path.
  virtual IoValue<std::string> ProgramPath() = 0;
  // Empty when the directory can take a new file now; otherwise the host's
  // cause in plain words ("read-only file system"). Leaves nothing behind.
  virtual std::string NewFileProblem(std::string_view directory) {
    (void)directory;
    return {};
  }
};

}  // namespace tiva
