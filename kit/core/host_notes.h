// host_notes.h — what the sysop is told on the host side when the door
// cannot do its job: a line on the error stream once the terminal is given
// back (HostNotices), and the same line in the system log once there is
// one to write. Where the door halts, the cause is noted first and the
// halting message follows it.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/core/program_end.h"

namespace tiva {

// Writes `line` to standard output as WriteLine does (the local screen,
// before a halt) and keeps it for the error stream, where a sysop without
// a local console sees it too. Only its printable ASCII goes there, without
// the bullet and blanks around it.
void WriteHaltingLine(DoorState& state, std::string_view line);

// Tells the sysop what went wrong: on the error stream, and through
// hooks.core.Log in the system log once a usable Config.RA has named it. Before
// that there is no log to write, so the error stream alone has it.
void NoteHostProblem(DoorState& state, std::string_view text);

// `path` as the host names it, for such notes: a DOS path on a mapped
// drive becomes its host path and a host path has '/' as its only
// separator; a path that maps to nothing stays as written.
std::string HostPathText(DoorState& state, std::string_view path);

// What a run-time error was about ("run-time error 2 on
// /srv/door/quibo.ctl: file not found"); empty when it named no file.
std::string RunErrorCause(DoorState& state, const ProgramEnd& end);

}  // namespace tiva
