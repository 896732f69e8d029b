// record_hold.h — holding a byte range of a shared file for the length of
// one read or write, so that another node never sees a record half
// written: writers hold their record alone, readers share.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"
#include "platform/files.h"

namespace tiva {

// How long a range another node holds is tried again, in all.
inline constexpr int kRecordHoldWaitMs = 1000;

// Takes the host's lock on `length` bytes from `offset` of the open
// `file`: exclusive when the file was opened for writing, shared when only
// for reading. A range another open holds is tried again for about a
// second; true when the range is held, false when the caller goes on
// without it (as a node that does not lock at all would).
bool HoldRange(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length);

// Lets go of a range HoldRange took.
void ReleaseRange(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length);

}  // namespace tiva
