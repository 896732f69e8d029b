// dor_info_alone.h — DORINFOn.DEF on its own, as many BBSes write it for
// old doors without any EXITINFO.BBS beside it: the caller's names,
// graphics, security and minutes, and the COM port (COM0 is local). It is
// only read; nothing is written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/bbsfiles/drop_file_caller.h"
#include "kit/core/door_state.h"

namespace tiva {

inline constexpr std::string_view kDorInfoTypeName = "DORINFOn.DEF";

struct DorInfoParse {
  DropFileCaller caller;
  std::string problem;  // empty when the file is usable
};

// The file's text (CR LF or LF line ends). A problem for fewer than 12
// lines, a port line that is not COMn, a speed line that does not begin
// with a number, a graphics, security or minutes line that is not a
// number, or no caller's name. The BBS's and sysop's names, the location
// and anything after line 12 are not used and never refused.
DorInfoParse ParseDorInfo(std::string_view content);

// The node a drop file's name gives: n for DORINFOn.DEF (any case), 0 for
// any other name.
std::uint8_t DorInfoNodeOf(std::string_view file_name);

// The BbsTypes detector: true when a DORINFOn.DEF stands alone (no
// EXITINFO.BBS in its directory), after filling the state from it. The
// file is the one the command line named when that is a DORINFOn.DEF,
// else the command line's node's DORINFOn.DEF or DORINFO1.DEF in
// CurrentDir. A file that is there but cannot be used ends the program
// with a message.
bool DetectDorInfoAlone(DoorState& state);

// Where DetectDorInfoAlone looks, in order: the DORINFOn.DEF the command
// line names, else the command line node's own, then DORINFO1.DEF.
std::vector<std::string> DorInfoAloneCandidates(const DoorState& state);

}  // namespace tiva
