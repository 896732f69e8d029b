// dor_info.h — DorInfo1.Def, the BBS's plain-text drop file; the kit takes
// only the caller's COM port number from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

// The COM number a DorInfo1.Def port line (its fourth line, "COMn") names:
// the fourth character minus '0', modulo 256; 0 (no port) when the line
// has fewer than four characters.
std::uint8_t DorInfoPortOf(std::string_view port_line);

// Sets DorInfoPort from DorInfo1.Def in CurrentDir (MultiNode set) or
// SystemDir. A file that cannot be opened is skipped silently and leaves
// DorInfoPort as it is; an I/O error while reading is a run-time error.
void ReadDorInfo(DoorState& state);

}  // namespace tiva
