// page_stat.h — PageStat.RA, the BBS's system-wide paging switch, and the
// answer to "may the caller page the sysop now?".
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// The values the first line of PageStat.RA holds.
namespace page_stat {
inline constexpr std::uint8_t kPagingHours = 1;  // also a missing file or a line that is no number
inline constexpr std::uint8_t kOff = 2;
inline constexpr std::uint8_t kOn = 3;
}  // namespace page_stat

// The low 8 bits of the number on the first line of SystemDir's
// PageStat.RA; kPagingHours when the file is missing or the line is not a
// number. A read or close error is a run-time error.
std::uint8_t ReadPageStat(DoorState& state);

// Replaces PageStat.RA with `value` in decimal and a line end, with no
// other program let in meanwhile (others holding it are waited for about
// a second). Failing to create or write it is a run-time error.
void WritePageStat(DoorState& state, std::uint8_t value);

// True when paging falls inside the hours start..end (HH:MM texts compared
// as strings, both ends excluded; hours with start not below end run over
// midnight) at the time of day `now` (HH:MM).
bool WithinPagingHours(std::string_view start, std::string_view end, std::string_view now);

// May the caller page the sysop now: PageStat.RA says off or on, or, for
// paging hours (and any other value), today's hours in Config.RA decide.
bool PagingAllowed(DoorState& state);

}  // namespace tiva
