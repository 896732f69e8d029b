// tiva.h — the door kit's public face, all of it: what a door calls to
// start, to talk to the caller and the sysop, and to read the BBS's files.
// Installed as <tiva/tiva.h>; every header it reaches is installed with it
// and no other.
#pragma once

// Start-up and the frame: RunDoorOnHost for a door's main, StartDoor as the
// door's first act, the hooks a door may set (in DoorState) and the kit's
// defaults for them.
#include "kit/core/door_state.h"
#include "kit/run/default_hooks.h"
#include "kit/run/host_door.h"
#include "kit/run/run_program.h"
#include "kit/run/start_door.h"

// Endings and waits.
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"

// Output to both screens: text, formatted text with codes, colours, the
// cursor.
#include "kit/core/print.h"
#include "kit/core/std_output.h"
#include "kit/term/remote_codes.h"

// Keys, line input, hot-key questions and prompts.
#include "kit/input/key_input.h"
#include "kit/input/line_input.h"
#include "kit/text/choose.h"
#include "kit/text/language.h"
#include "kit/text/more_prompt.h"

// The door's own files: where they are looked for, its text files opened by
// name, the folder for its records.
#include "kit/core/door_data.h"
#include "kit/core/door_files.h"

// Display files.
#include "kit/text/display_file.h"

// The status line and the sysop's hot keys.
#include "kit/call/status_line.h"
#include "kit/call/sysop_keys.h"
#include "kit/text/sysop_chat.h"

// What every node shares: a door's own records under record locks, who is
// on which node, and messages to the caller on another node.
#include "kit/bbsfiles/shared_records.h"
#include "kit/bbsfiles/who_is_on.h"

// The system log and dates.
#include "kit/node/dates.h"
#include "kit/node/system_log.h"

// Text helpers, formatting, and DOS text files read line by line.
#include "kit/util/dos_text_reader.h"
#include "kit/util/format_text.h"
#include "kit/util/text.h"
#include "kit/util/text_utils.h"
