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

// Output to both screens: text, colours, the cursor.
#include "kit/core/std_output.h"
#include "kit/term/remote_codes.h"

// Keys, line input and prompts.
#include "kit/input/key_input.h"
#include "kit/input/line_input.h"
#include "kit/text/language.h"

// The door's own files: where they are looked for.
#include "kit/core/door_files.h"

// Display files.
#include "kit/text/display_file.h"

// The status line and the sysop's hot keys.
#include "kit/call/status_line.h"
#include "kit/call/sysop_keys.h"

// The system log and dates.
#include "kit/node/dates.h"
#include "kit/node/system_log.h"

// Text helpers.
#include "kit/util/text.h"
#include "kit/util/text_utils.h"
