// limits.h — LIMITS.RA, the time allowance and per-speed limits of each
// security level, applied when the caller is given a new level.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

// Gives the caller security `level`: Security := level, and, when
// LIMITS.RA is found (in CurrentDir, else in SystemDir), MinutesLeft and
// LimitForSpeed from the record with the highest level not above `level`
// (the first of equal levels; a record for level 0 never counts; no such
// record: an all-zero one). MinutesLeft is the minutes allowed less
// MinutesUsed (read as signed) when the allowance is the larger, else 1.
// A file whose length is no multiple of a record, and any read or close
// error, is a run-time error.
void ApplySecurity(DoorState& state, std::uint16_t level);

}  // namespace tiva
