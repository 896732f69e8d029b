// display_file.h — showing a display file: the version that suits the
// caller's terminal, found in the language's, the program's, the current
// and the BBS's display-file directories, sent byte for byte through
// standard output, with stop keys and optional paging.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/display_state.h"
#include "kit/core/door_state.h"
#include "kit/text/more_prompt.h"

namespace tiva {

// Results of DisplayFile besides the key that stopped a display.
inline constexpr std::uint8_t kDisplayShown = 0;       // shown to its end; also a nested display stopped
inline constexpr std::uint8_t kDisplayNotFound = 1;    // no candidate file opened; nothing written
inline constexpr std::uint8_t kDisplayAnswerStop = 2;  // the stop answer at a More prompt

// Shows the display file `name`: a base name gets the extension that fits
// the caller (.TVA first, then .RIP, .AVT, .ANS, .ASC), a name with a dot
// or a path separator is opened as given. `stop_keys` cut the display
// short; with paging, the More prompt follows each screenful of the
// caller's ScreenLength. Returns kDisplayShown, kDisplayNotFound,
// kDisplayAnswerStop, or the key that stopped a top-level display (or was
// still waiting at its end). A top-level display owns the stop-key set and
// discards every waiting key when it ends; a display started while another
// runs (DisplayActive) leaves both alone.
std::uint8_t DisplayFile(DoorState& state, std::string_view name, std::string_view stop_keys, Paging paging);

// The display a Ctrl-K file code starts: with DefaultStopKeys and
// DefaultPaging when no display runs, inside a display with no stop keys
// and the running display's paging.
std::uint8_t DisplayFileFromCode(DoorState& state, std::string_view name);

}  // namespace tiva
