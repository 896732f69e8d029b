// share_lock.h — DOS file sharing and record locking on the host, built on
// open-file-description locks, so that two opens conflict whether they are
// in two processes (two nodes) or in one.
//
// Each open announces what it does and what it denies by holding shared
// locks on single bytes far beyond any real data: one byte each for "open
// for reading", "open for writing", "denies reading" and "denies writing".
// A new open is refused when another open denies its access or uses the
// access it wants to deny. Record locks are exclusive locks on the real
// bytes, which never reach the announcement bytes.
#pragma once

#include <cstdint>

#include "platform/io_result.h"

namespace tiva {

// The access and the sharing of a DOS open mode byte.
struct ShareMode {
  bool reads = false;
  bool writes = false;
  bool denies_read = false;
  bool denies_write = false;
  bool operator==(const ShareMode&) const = default;
};

// Decodes a DOS open mode (access in bits 0-2, sharing in bits 4-6; the
// inheritance bit 7 is ignored). Compatibility mode counts as deny-none.
// Error 12 (invalid access code) for access 3-7 or sharing 5-7.
IoValue<ShareMode> DecodeOpenMode(std::uint8_t mode);

// How far a descriptor lets the locks reach: shared locks need it open for
// reading, exclusive ones for writing.
struct LockAccess {
  bool readable = false;
  bool writable = false;
};

// Announces `mode` on `fd` (a descriptor of its own, just opened) and checks
// it against every other open of the file. Error 5 (access denied, as DOS
// reports a sharing conflict on open) when they conflict; nothing stays
// announced then. Announcing and then checking means that two conflicting
// opens racing each other may both be refused, but never both granted.
// Where the host cannot lock (a file system without locks), sharing is not
// enforced and the open is granted.
IoResult ClaimShareMode(int fd, const ShareMode& mode, LockAccess access);

// Takes or releases an exclusive record lock on [offset, offset + length).
// Error 33 when another open holds part of the range, or when the range
// would reach the announcement bytes. A zero length locks nothing. On a
// descriptor that is not writable the lock is shared: it still keeps out
// the exclusive locks of others.
IoResult LockRange(int fd, std::uint64_t offset, std::uint64_t length, LockAccess access);
IoResult UnlockRange(int fd, std::uint64_t offset, std::uint64_t length);

// The first byte that record locks may not reach.
inline constexpr std::uint64_t kShareBytesBase = 0x7FFF'FFFF'0000'0000;

}  // namespace tiva
