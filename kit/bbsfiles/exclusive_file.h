// exclusive_file.h — replacing a small BBS file that nobody else may open
// while it is written (DOS open mode 11h: write access, deny all), such as
// PageStat.RA and the user-does file.
#pragma once

#include <string_view>

#include "kit/core/door_state.h"
#include "platform/io_result.h"

namespace tiva {

// Write access, and no other program may open the file meanwhile.
inline constexpr std::uint8_t kExclusiveWriteMode = open_mode::kWrite | open_mode::kDenyAll;

// How long a file that others hold open is waited for, in all.
inline constexpr int kExclusiveWaitLimitMs = 1000;

// Replaces the file `path` with `content`: the file is opened (or made)
// without emptying it, and only once its sharing lets this open in is it
// emptied and written, so a file another node is reading or writing is
// never cut short under it. While others hold the file, the open is tried
// again after short sleeps, about a second in all. Returns the first
// error of the open, the write or the close (0: the file holds `content`);
// what a failure means is the caller's affair.
IoResult ReplaceFileExclusively(DoorState& state, std::string_view path, std::string_view content);

}  // namespace tiva
