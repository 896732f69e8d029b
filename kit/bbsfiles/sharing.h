// sharing.h — file sharing between nodes: whether it is there, and record
// locks on open files for doors that need them.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"
#include "platform/files.h"

namespace tiva {

// An open file together with the size its records have (the size it was
// opened with; 1 for a file locked byte by byte). The host's handles do not
// remember a record size, so the caller who chose it names it here.
struct RecordFileHandle {
  FileHandle file = -1;
  std::uint32_t record_size = 1;
};

// Sets SharePresent. The host's files always enforce sharing modes and
// record locks between processes, so the answer is yes, found without
// opening any file.
void ProbeSharing(DoorState& state);

// Lock or unlock the records first .. first + count - 1 of `file`: the
// bytes from first x record size, count x record size of them, reckoned in
// 64 bits so that a high record number never lands on another node's
// records. LastLockResult := 0 when done, else the DOS error (33: another
// open holds part of the range). Neither reports anything else; while
// SharePresent is false both do nothing at all.
void LockRecords(DoorState& state, RecordFileHandle file, std::uint32_t first, std::uint32_t count);
void UnlockRecords(DoorState& state, RecordFileHandle file, std::uint32_t first, std::uint32_t count);

// LastLockResult, which is reset to 0.
std::uint8_t TakeLockResult(DoorState& state);

}  // namespace tiva
