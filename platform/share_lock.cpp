#include "platform/share_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/errno_to_dos.h"

namespace tiva {

namespace {

constexpr int kInvalidAccessCode = 12;

enum ShareByte : std::uint64_t { kOpenForRead = 0, kOpenForWrite, kDeniesRead, kDeniesWrite };

struct flock Range(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required for open-file-description locks
  return lock;
}

// True when an open other than this one holds any lock on the byte.
// GETLK reports only locks of other open file descriptions.
bool OthersHold(int fd, ShareByte byte) {
  struct flock probe = Range(F_WRLCK, kShareBytesBase + byte, 1);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

enum class Announce { kDone, kUnsupported };

Announce AnnounceByte(int fd, ShareByte byte) {
  struct flock lock = Range(F_RDLCK, kShareBytesBase + byte, 1);
  // Shared locks never conflict with each other, so a failure here means
  // the host cannot lock this file at all.
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? Announce::kDone : Announce::kUnsupported;
}

void WithdrawAll(int fd) {
  struct flock lock = Range(F_UNLCK, kShareBytesBase, kDeniesWrite + 1);
  (void)fcntl(fd, F_OFD_SETLK, &lock);
}

bool RangeAllowed(std::uint64_t offset, std::uint64_t length) {
  return offset < kShareBytesBase && length <= kShareBytesBase - offset;
}

}  // namespace

IoValue<ShareMode> DecodeOpenMode(std::uint8_t mode) {
  const int access = mode & 0x07;
  const int sharing = (mode >> 4) & 0x07;
  if (access > 2 || sharing > 4) return IoValue<ShareMode>::Fail(kInvalidAccessCode);
  ShareMode decoded;
  decoded.reads = access != 1;
  decoded.writes = access != 0;
  decoded.denies_read = sharing == 1 || sharing == 3;
  decoded.denies_write = sharing == 1 || sharing == 2;
  return {decoded};
}

IoResult ClaimShareMode(int fd, const ShareMode& mode, LockAccess access) {
  // A descriptor that cannot be read cannot hold shared locks; such an open
  // (a file the host lets us write but not read) checks others but cannot
  // announce itself.
  if (access.readable) {
    const std::pair<bool, ShareByte> announcements[] = {
        {mode.reads, kOpenForRead},
        {mode.writes, kOpenForWrite},
        {mode.denies_read, kDeniesRead},
        {mode.denies_write, kDeniesWrite},
    };
    for (const auto& [wanted, byte] : announcements) {
      if (wanted && AnnounceByte(fd, byte) == Announce::kUnsupported) {
        WithdrawAll(fd);
        return {};
      }
    }
  }

  const bool conflict = (mode.reads && OthersHold(fd, kDeniesRead)) || (mode.writes && OthersHold(fd, kDeniesWrite)) ||
                        (mode.denies_read && OthersHold(fd, kOpenForRead)) ||
                        (mode.denies_write && OthersHold(fd, kOpenForWrite));
  if (!conflict) return {};
  WithdrawAll(fd);
  return {dos_error::kAccessDenied};
}

IoResult LockRange(int fd, std::uint64_t offset, std::uint64_t length, LockAccess access) {
  if (length == 0) return {};
  if (!RangeAllowed(offset, length)) return {dos_error::kLockViolation};
  struct flock lock = Range(access.writable ? F_WRLCK : F_RDLCK, offset, length);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return {};
  if (errno == EAGAIN || errno == EACCES) return {dos_error::kLockViolation};
  return {DosErrorFromErrno(errno, dos_error::kLockViolation)};
}

IoResult UnlockRange(int fd, std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return {};
  if (!RangeAllowed(offset, length)) return {dos_error::kLockViolation};
  struct flock lock = Range(F_UNLCK, offset, length);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return {};
  return {DosErrorFromErrno(errno, dos_error::kLockViolation)};
}

}  // namespace tiva
