#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/errno_to_dos.h"
#include "platform/host_path.h"
#include "platform/new_file_probe.h"
#include "platform/whole_transfer.h"

namespace tiva {

namespace {

constexpr mode_t kNewFilePermissions = 0666;  // narrowed by the umask

struct Descriptor {
  int fd = -1;
  LockAccess access;
};

bool MayRetryNarrower(int host_error) {
  return host_error == EACCES || host_error == EPERM || host_error == EROFS || host_error == ETXTBSY;
}

// A file that is only read is opened for reading only. One that is written
// (or emptied) is opened for reading too whenever the host allows: share
// announcements are shared locks, which need a readable descriptor. The DOS
// access is enforced on each Read and Write. Only when the host refuses
// that is the descriptor opened for writing alone.
Descriptor OpenDescriptor(const std::string& host_path, int flags, const ShareMode& mode, bool writes) {
  if (!writes) return {open(host_path.c_str(), flags | O_RDONLY, kNewFilePermissions), {true, false}};
  const int fd = open(host_path.c_str(), flags | O_RDWR, kNewFilePermissions);
  if (fd >= 0) return {fd, {true, true}};
  if (mode.reads || !MayRetryNarrower(errno)) return {};
  return {open(host_path.c_str(), flags | O_WRONLY, kNewFilePermissions), {false, true}};
}

// Only a regular file is a file here: a FIFO would hold the door's reads
// for ever, and a directory, socket or device holds no BBS data.
bool IsRegularFile(const struct stat& info) { return S_ISREG(info.st_mode); }

IoValue<FileHandle> CloseFailed(int fd, int error) {
  (void)close(fd);
  return IoValue<FileHandle>::Fail(error);
}

bool SeekTo(int fd, off_t offset, int whence) { return lseek(fd, offset, whence) >= 0; }

}  // namespace

PosixFiles::~PosixFiles() {
  for (const auto& [fd, file] : open_files_) (void)close(fd);
}

const PosixFiles::OpenFile* PosixFiles::Find(FileHandle file) const {
  const auto found = open_files_.find(file);
  return found == open_files_.end() ? nullptr : &found->second;
}

IoValue<FileHandle> PosixFiles::OpenWith(std::string_view path, std::uint8_t mode, Disposition disposition) {
  const IoValue<ShareMode> share = DecodeOpenMode(mode);
  if (!share.ok()) return IoValue<FileHandle>::Fail(share.error);
  const FinalComponent final_component =
      disposition == Disposition::kExisting ? FinalComponent::kMustExist : FinalComponent::kMayBeNew;
  struct stat found {};
  PathKnown known = PathKnown::kNotAsked;
  const IoValue<std::string> host = ResolveHostPath(path, environment_, final_component, found, known);
  if (!host.ok()) return IoValue<FileHandle>::Fail(host.error);

  // Something else in a file's place is refused before it is even opened,
  // so that opening it cannot act on a device (the lookup may have asked
  // already; a new name was nothing a moment ago).
  if (known == PathKnown::kNotAsked && stat(host.value.c_str(), &found) == 0) known = PathKnown::kThere;
  if (known == PathKnown::kThere && !IsRegularFile(found)) return IoValue<FileHandle>::Fail(dos_error::kAccessDenied);
  // Non-blocking for the open itself, so that a FIFO put there meanwhile
  // cannot hang the door; what was opened is checked again. Never O_TRUNC:
  // a file is emptied only after its sharing allowed this open.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (disposition == Disposition::kCreateOrTruncate) flags |= O_CREAT;
  if (disposition == Disposition::kCreateNew) flags |= O_CREAT | O_EXCL;
  const bool writes = share.value.writes || disposition == Disposition::kCreateOrTruncate;
  const Descriptor descriptor = OpenDescriptor(host.value, flags, share.value, writes);
  if (descriptor.fd < 0) {
    const int host_error = errno;
    return IoValue<FileHandle>::Fail(DosErrorFromErrno(host_error, dos_error::kAccessDenied), host_error);
  }
  const int fd = descriptor.fd;

  struct stat info {};
  if (fstat(fd, &info) != 0 || !IsRegularFile(info)) return CloseFailed(fd, dos_error::kAccessDenied);
  // Of the flags a descriptor may change, only O_NONBLOCK was given.
  (void)fcntl(fd, F_SETFL, 0);

  if (const IoResult claimed = ClaimShareMode(fd, share.value, descriptor.access); !claimed.ok()) {
    return CloseFailed(fd, claimed.error);
  }
  // A file that is empty once its sharing let this open in (most often
  // one just made) is left as it is: emptying it again would change
  // nothing in it, yet some file systems (ext4) take an emptied file for
  // one being rewritten and start writing it out as soon as it is closed.
  if (disposition == Disposition::kCreateOrTruncate && (fstat(fd, &info) != 0 || info.st_size != 0) &&
      ftruncate(fd, 0) != 0) {
    return CloseFailed(fd, DosErrorFromErrno(errno, dos_error::kAccessDenied));
  }
  open_files_[fd] = OpenFile{share.value, descriptor.access};
  return {fd};
}

IoValue<FileHandle> PosixFiles::Open(std::string_view path, std::uint8_t mode) {
  return OpenWith(path, mode, Disposition::kExisting);
}

IoValue<FileHandle> PosixFiles::Create(std::string_view path, std::uint8_t mode) {
  return OpenWith(path, mode, Disposition::kCreateOrTruncate);
}

IoValue<FileHandle> PosixFiles::CreateNew(std::string_view path, std::uint8_t mode) {
  return OpenWith(path, mode, Disposition::kCreateNew);
}

IoValue<std::size_t> PosixFiles::Read(FileHandle file, std::span<std::uint8_t> buffer) {
  const OpenFile* open_file = Find(file);
  if (open_file == nullptr) return IoValue<std::size_t>::Fail(dos_error::kInvalidHandle);
  if (!open_file->mode.reads) return IoValue<std::size_t>::Fail(dos_error::kAccessDenied);
  const Transfer transfer = ReadWhole(file, buffer);
  if (transfer.host_error != 0) {
    return IoValue<std::size_t>::Fail(DosErrorFromErrno(transfer.host_error, dos_error::kAccessDenied));
  }
  return {transfer.bytes};
}

IoResult PosixFiles::Write(FileHandle file, std::span<const std::uint8_t> bytes) {
  const OpenFile* open_file = Find(file);
  if (open_file == nullptr) return {dos_error::kInvalidHandle};
  if (!open_file->mode.writes) return {dos_error::kAccessDenied};
  const Transfer transfer = WriteWhole(file, bytes);
  if (transfer.host_error != 0) {
    return {DosErrorFromErrno(transfer.host_error, dos_error::kDiskWriteError), transfer.host_error};
  }
  // A write that takes nothing and says nothing: the disk is full.
  if (transfer.bytes < bytes.size()) return {dos_error::kDiskWriteError, ENOSPC};
  return {};
}

IoResult PosixFiles::Seek(FileHandle file, std::uint64_t offset) {
  if (Find(file) == nullptr) return {dos_error::kInvalidHandle};
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
      !SeekTo(file, static_cast<off_t>(offset), SEEK_SET)) {
    return {dos_error::kAccessDenied};
  }
  return {};
}

IoResult PosixFiles::SeekEnd(FileHandle file) {
  if (Find(file) == nullptr) return {dos_error::kInvalidHandle};
  return SeekTo(file, 0, SEEK_END) ? IoResult{} : IoResult{dos_error::kAccessDenied};
}

IoValue<std::uint64_t> PosixFiles::Size(FileHandle file) {
  if (Find(file) == nullptr) return IoValue<std::uint64_t>::Fail(dos_error::kInvalidHandle);
  struct stat info {};
  if (fstat(file, &info) != 0) {
    return IoValue<std::uint64_t>::Fail(DosErrorFromErrno(errno, dos_error::kAccessDenied));
  }
  return {static_cast<std::uint64_t>(info.st_size)};
}

IoResult PosixFiles::Close(FileHandle file) {
  if (open_files_.erase(file) == 0) return {dos_error::kInvalidHandle};
  // Linux releases the descriptor even when close reports EINTR; an I/O
  // error means written data may not have reached the disk.
  if (close(file) != 0 && errno != EINTR) {
    return {DosErrorFromErrno(errno, dos_error::kDiskWriteError), errno};
  }
  return {};
}

IoResult PosixFiles::Sync(FileHandle file) {
  if (Find(file) == nullptr) return {dos_error::kInvalidHandle};
  if (fsync(file) != 0) return {DosErrorFromErrno(errno, dos_error::kDiskWriteError), errno};
  return {};
}

IoResult PosixFiles::CopyOwnerAndMode(std::string_view like, FileHandle file) {
  if (Find(file) == nullptr) return {dos_error::kInvalidHandle};
  const IoValue<std::string> host = ResolveHostPath(like, environment_, FinalComponent::kMustExist);
  if (!host.ok()) return {host.error};
  struct stat info {};
  if (stat(host.value.c_str(), &info) != 0) return {DosErrorFromErrno(errno, dos_error::kFileNotFound), errno};
  if (fchmod(file, info.st_mode & 07777) != 0) return {DosErrorFromErrno(errno, dos_error::kAccessDenied), errno};
  // Only a privileged program may give a file away; one that may not keeps
  // the group where it is a member of it, and otherwise owns the new file
  // itself, which the permissions just copied still let the BBS read.
  if (fchown(file, info.st_uid, info.st_gid) != 0 && (errno == EPERM || errno == EINVAL)) {
    // Where even the group cannot be given, the file simply stays the door's.
    [[maybe_unused]] const int group_given = fchown(file, static_cast<uid_t>(-1), info.st_gid);
  }
  return {};
}

IoResult PosixFiles::Rename(std::string_view from, std::string_view to) {
  const IoValue<std::string> source = ResolveHostPath(from, environment_, FinalComponent::kMustExist);
  if (!source.ok()) return {source.error};
  const IoValue<std::string> target = ResolveHostPath(to, environment_, FinalComponent::kMayBeNew);
  if (!target.ok()) return {target.error};
  if (rename(source.value.c_str(), target.value.c_str()) != 0) {
    return {DosErrorFromErrno(errno, dos_error::kAccessDenied), errno};
  }
  return {};
}

IoResult PosixFiles::SyncDirectory(std::string_view path) {
  const IoValue<std::string> host = ResolveHostPath(path, environment_, FinalComponent::kMayBeNew);
  if (!host.ok()) return {host.error};
  const std::size_t slash = host.value.find_last_of('/');
  const std::string directory = slash == std::string::npos ? std::string(".")
                                : slash == 0               ? std::string("/")
                                                           : host.value.substr(0, slash);
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {DosErrorFromErrno(errno, dos_error::kPathNotFound), errno};
  // Some file systems cannot sync a directory (EINVAL): what they keep of
  // a rename is theirs to decide, and nothing is lost by asking.
  const int synced = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  (void)close(fd);
  if (synced != 0) return {DosErrorFromErrno(synced, dos_error::kDiskWriteError), synced};
  return {};
}

IoResult PosixFiles::Lock(FileHandle file, std::uint64_t offset, std::uint64_t length) {
  const OpenFile* open_file = Find(file);
  if (open_file == nullptr) return {dos_error::kInvalidHandle};
  return LockRange(file, offset, length, open_file->access);
}

IoResult PosixFiles::Unlock(FileHandle file, std::uint64_t offset, std::uint64_t length) {
  if (Find(file) == nullptr) return {dos_error::kInvalidHandle};
  return UnlockRange(file, offset, length);
}

bool PosixFiles::Exists(std::string_view path) {
  struct stat info {};
  PathKnown known = PathKnown::kNotAsked;
  const IoValue<std::string> host = ResolveHostPath(path, environment_, FinalComponent::kMustExist, info, known);
  return host.ok() && (known == PathKnown::kThere || stat(host.value.c_str(), &info) == 0);
}

IoResult PosixFiles::Delete(std::string_view path) {
  const IoValue<std::string> host = ResolveHostPath(path, environment_, FinalComponent::kMustExist);
  if (!host.ok()) return {host.error};
  if (unlink(host.value.c_str()) != 0) return {DosErrorFromErrno(errno, dos_error::kAccessDenied)};
  return {};
}

IoValue<std::string> PosixFiles::CurrentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      return IoValue<std::string>::Fail(DosErrorFromErrno(errno, dos_error::kPathNotFound));
    }
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return {buffer};
}

IoResult PosixFiles::ChangeDirectory(std::string_view path) {
  const IoValue<std::string> host = ResolveHostPath(path, environment_, FinalComponent::kMustExist);
  if (!host.ok()) {
    return {host.error == dos_error::kFileNotFound ? dos_error::kPathNotFound : host.error};
  }
  if (chdir(host.value.c_str()) != 0) {
    const int error = errno == EACCES ? dos_error::kAccessDenied : dos_error::kPathNotFound;
    return {error};
  }
  return {};
}

std::string PosixFiles::FullPath(std::string_view path) {
  if (IsRootedPath(path)) return std::string(path);
  const IoValue<std::string> current = CurrentDirectory();
  if (!current.ok()) return std::string(path);
  // The current directory is spelt out here, so a ".." that the path
  // would no longer be allowed to climb later must go now.
  return path.empty() ? current.value : JoinHostPath(current.value, ClampRelativeParents(path, environment_));
}

IoValue<std::string> PosixFiles::HostPath(std::string_view path) {
  IoValue<std::string> host = ResolveHostPath(path, environment_, FinalComponent::kMayBeNew);
  if (!host.ok() || host.value.front() == '/') return host;
  IoValue<std::string> current = CurrentDirectory();
  if (!current.ok()) return current;
  return {host.value == "." ? current.value : JoinHostPath(current.value, host.value)};
}

IoValue<std::string> PosixFiles::ProgramPath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return IoValue<std::string>::Fail(DosErrorFromErrno(errno, dos_error::kFileNotFound));
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return {buffer};
    }
    buffer.resize(buffer.size() * 2);  // possibly cut: try again with more room
  }
}

std::string PosixFiles::NewFileProblem(std::string_view directory) {
  const IoValue<std::string> host = HostPath(directory);
  if (!host.ok()) return "the folder cannot be found";
  return tiva::NewFileProblem(host.value);
}

}  // namespace tiva
