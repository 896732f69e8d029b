// drop_file_caller.h — what a plain-text drop file of another BBS tells
// about the caller, and how it stands in for RemoteAccess's files: the
// in-memory EXITINFO.BBS record, the node, the link, and defaults for what
// Config.RA would hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door_state.h"

namespace tiva {

struct DropFileCaller {
  std::string real_name;
  std::string alias;  // the real name when the file has none
  std::uint16_t security = 0;
  std::uint16_t minutes_left = 0;
  std::uint32_t speed = 0;  // as the file says; 0 for a local caller
  bool ansi = false;
  bool avatar = false;
  std::uint8_t node = 1;
  // The caller's connection in TIVA_COMn's form ("fd:5", "stdio"); empty
  // for a local caller, or to use the port's TIVA_COMn setting (`com`).
  std::string link;
  bool local = false;
  std::uint8_t com = 1;  // the port number, from 1, when `link` is empty
};

// The speed the record holds for a remote caller: the file's, or 38400
// when that is 0 or too large for the record (a socket has no speed, and
// a local-mode speed of 0 would hide the caller).
std::uint16_t RecordedSpeed(std::uint32_t speed);

// Fills the drop-file record and the state from `caller` read from the
// file at `path` (named `source` in messages): the caller's data, the
// node, the link; SystemDir is the file's directory unless RA names one,
// and the system log is TIVA_LOG's file, or none. TIVA_EMULATION
// (avatar, ansi, plain) wins over the file's graphics, and a link on the
// command line over a file that says the caller is local.
void UseDropFileCaller(DoorState& state, const DropFileCaller& caller, std::string_view path, std::string_view source);

// Ends the program before the start (exit code 0) because the drop file
// at `path`, named `name`, cannot be used: `problem` for the sysop, and a
// halting line on the local screen.
[[noreturn]] void RefuseDropFile(DoorState& state, std::string_view name, std::string_view path,
                                 std::string_view problem);

// The value of an on/off setting: true for on, 1, true or yes (any case).
bool SettingOn(DoorState& state, std::string_view name);

}  // namespace tiva
