#include "kit/bbsfiles/record_hold.h"

#include "kit/bbsfiles/retry_while_held.h"

namespace tiva {

namespace {

// Another node holds a record only for one write: a short sleep is enough.
constexpr int kRetryMs = 2;

}  // namespace

bool HoldRange(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length) {
  Files& files = *state.platform.files;
  const IoResult locked = RetryWhileHeld(
      state, kRecordHoldWaitMs, kRetryMs, [&] { return files.Lock(file, offset, length); },
      [](int error) { return error == dos_error::kLockViolation; });
  return locked.ok();
}

void ReleaseRange(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length) {
  (void)state.platform.files->Unlock(file, offset, length);
}

}  // namespace tiva
