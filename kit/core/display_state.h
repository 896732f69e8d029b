// display_state.h — what the kit keeps about display files for the whole
// run: whether a display is running (so that one started from inside it
// nests), the paging it was given, and the settings used for a display
// that a Ctrl-K code starts when none is running.
#pragma once

#include "kit/util/text.h"

namespace tiva {

// Whether a display pauses after each screenful with the More prompt.
enum class Paging : bool { kOff = false, kOn = true };

struct DisplayState {
  // True while a top-level display runs; a display started meanwhile nests.
  bool DisplayActive = false;
  // The paging of the most recent DisplayFile call, kept after it ends.
  Paging ActivePaging = Paging::kOff;
  // Kit options for a top-level display started by a Ctrl-K code.
  Text<> DefaultStopKeys = "sS";
  Paging DefaultPaging = Paging::kOn;
};

}  // namespace tiva
