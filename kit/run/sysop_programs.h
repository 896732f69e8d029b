// sysop_programs.h — the sysop's hot keys that run other programs: the
// shell (Alt-J) and the BBS's ten sysop function keys (Alt-F1 to Alt-F10).
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

namespace sysop_scan {
inline constexpr std::uint8_t kAltJ = 0x24;
inline constexpr std::uint8_t kAltF1 = 0x68;  // Alt-F2 to Alt-F10 follow in order
}  // namespace sysop_scan

// Adds Alt-J and Alt-F1 to Alt-F10 to SysopKeyTable.
void InstallSysopProgramKeys(DoorState& state);

// Shells out with the local screen saved; the caller is told on both
// sides of the shell and gets the same screen back afterwards.
void SysopShell(DoorState& state);

// Sysop function key `key` (1 to 10) as Config.RA names it: nothing for
// an empty text or one starting with "?", the display file named after a
// leading "#", otherwise a command line run with its "*" codes.
void FunctionKey(DoorState& state, int key);

}  // namespace tiva
