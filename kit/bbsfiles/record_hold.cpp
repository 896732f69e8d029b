#include "kit/bbsfiles/record_hold.h"

#include "kit/core/multitasker.h"

namespace tiva {

namespace {

// Another node holds a record only for one write: a short sleep is enough.
constexpr int kRetryMs = 2;

}  // namespace

bool HoldRange(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length) {
  Files& files = *state.platform.files;
  // The sleeps asked for are counted, not the clock read, so the bound
  // holds whatever the clock does.
  for (int waited = 0;; waited += kRetryMs) {
    const IoResult locked = files.Lock(file, offset, length);
    if (locked.ok()) return true;
    if (locked.error != dos_error::kLockViolation || waited >= kRecordHoldWaitMs) return false;
    Sleep(state, WakeOn::kClockOnly, kRetryMs);
  }
}

void ReleaseRange(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length) {
  (void)state.platform.files->Unlock(file, offset, length);
}

}  // namespace tiva
