// door32_sys.h — DOOR32.SYS, the eleven-line drop file that BBSes on
// today's systems write: the caller, and the connection the door is handed
// (a socket, a serial descriptor, or none for a local caller).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/bbsfiles/drop_file_caller.h"
#include "kit/core/door_state.h"
#include "platform/descriptor_kind.h"

namespace tiva {

inline constexpr std::string_view kDoor32SysName = "DOOR32.SYS";

namespace door32_comm {
inline constexpr int kLocal = 0;
inline constexpr int kSerial = 1;
inline constexpr int kTelnet = 2;
}  // namespace door32_comm

struct Door32Sys {
  int comm_type = door32_comm::kLocal;
  std::int32_t handle = 0;
  DropFileCaller caller;  // everything but the link
};

struct Door32Parse {
  Door32Sys file;
  std::string problem;  // empty when the file is usable
};

// The file's text (CR LF or LF line ends). A problem for fewer than eleven
// lines, a field the kit uses that is not a number, a comm type other than
// 0, 1 or 2, an emulation other than 0 to 4, or no caller's name. The BBS's
// name and the user's record number are not used and never refused.
Door32Parse ParseDoor32Sys(std::string_view content);

struct Door32Link {
  bool local = false;
  std::string setting;  // in TIVA_COMn's form when not local
  std::string problem;  // the handle cannot be the caller's link
};

// Where the caller is: comm type 0 is local, unless the handle is above
// standard error and an open socket (some BBSes write type 0 with the live
// socket); type 1 the inherited serial descriptor, which must be open;
// type 2 the socket, or, when the handle is no open socket, standard input
// and output (the BBS runs the door on a pseudo-terminal). `telnet` makes
// a socket speak Telnet both ways.
Door32Link LinkForDoor32(int comm_type, std::int32_t handle, DescriptorKind kind, bool telnet);

// The BbsTypes detector: true when the file at `path` (matched without
// regard to case) exists, after filling the state from it. A file that is
// there but cannot be used ends the program with a message.
bool DetectDoor32Sys(DoorState& state, const std::string& path);

}  // namespace tiva
