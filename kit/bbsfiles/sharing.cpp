/*
 * Turns record numbers into byte ranges for the host's locks and keeps the outcome in
 * LastLockResult. Each lock or unlock overwrites that field, so a caller must take the result
 * before the next call.
 */
#include "kit/bbsfiles/sharing.h"

namespace tiva {

namespace {

struct ByteRange {
  std::uint64_t offset;
  std::uint64_t length;
};

// Both products fit in 64 bits whatever the three numbers are.
ByteRange BytesOf(RecordFileHandle file, std::uint32_t first, std::uint32_t count) {
  // Widened before multiplying: records 3 and 4 of 214 bytes give offset 642 and length 428.
  return {std::uint64_t{first} * file.record_size, std::uint64_t{count} * file.record_size};
}

// DOS error numbers all fit the low byte it reports them in.
void NoteLockResult(DoorState& state, IoResult result) {
  state.files.LastLockResult = static_cast<std::uint8_t>(result.error);
}

}  // namespace

void ProbeSharing(DoorState& state) { state.files.SharePresent = true; }

void LockRecords(DoorState& state, RecordFileHandle file, std::uint32_t first, std::uint32_t count) {
  // Leaves LastLockResult as it was, so an earlier untaken result survives.
  if (!state.files.SharePresent) return;
  const ByteRange range = BytesOf(file, first, count);
  NoteLockResult(state, state.platform.files->Lock(file.file, range.offset, range.length));
}

void UnlockRecords(DoorState& state, RecordFileHandle file, std::uint32_t first, std::uint32_t count) {
  if (!state.files.SharePresent) return;
  const ByteRange range = BytesOf(file, first, count);
  NoteLockResult(state, state.platform.files->Unlock(file.file, range.offset, range.length));
}

std::uint8_t TakeLockResult(DoorState& state) {
  const std::uint8_t result = state.files.LastLockResult;
  state.files.LastLockResult = 0;
  return result;
}

}  // namespace tiva
