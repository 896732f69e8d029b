// exit_info_file.h — reading EXITINFO.BBS into the ExitInfo image at start
// and writing the image back over the file's first 2363 bytes at the end.
#pragma once

#include "kit/core/door_state.h"

namespace tiva {

// Reads up to 2363 bytes of ExitInfoPath into ExitInfo (a shorter file
// fills only the start), then MinutesLeft 0 -> 1, AnsiOn, AvatarOn and
// ExitInfoRead. Does nothing for another BBS until the record was written
// once. Ends the program (exit code 0, after a message) when the file
// cannot be opened, or on the first read when it is empty (0 bytes: the
// BBS wrote no caller, and nothing is written back); an I/O error while
// reading is a run-time error.
void ReadExitInfo(DoorState& state);

// Stamps DoorTime with the time now and writes ExitInfo over the first
// 2363 bytes of ExitInfoPath (bytes beyond stay), then ExitInfoWritten.
// The file is replaced whole (ReplaceFileWhole): the BBS finds the old
// record or the new one, never a part of each. Ends the program with exit
// code 0 when the record was never read, or after a message when the file
// cannot be opened; any later failure (a full disk, say) leaves the file
// as it was, is told to the sysop with its cause, and is a run-time error.
void WriteExitInfo(DoorState& state);

}  // namespace tiva
