// status_line.h — the sysop's status line on the bottom two rows of the
// local screen: ten pages, drawn straight into the screen buffer and never
// sent to the caller.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_state.h"
#include "platform/screen.h"

namespace tiva {

// Pages 1 to 9 show the status line; page 10 switches it off and gives the
// door's window all 25 rows. A page number plus this draws it even when it
// is the page already shown.
inline constexpr std::uint8_t kStatusLineOff = 10;
inline constexpr std::uint8_t kForceRedraw = 10;

// The screen rows (0-based) of the status line's two lines, and the last
// row of the door's window while the status line is shown (1-based).
inline constexpr std::uint8_t kStatusRow1 = kScreenRows - 2;
inline constexpr std::uint8_t kStatusRow2 = kScreenRows - 1;
inline constexpr std::uint8_t kWindowBottomWithStatus = kScreenRows - 2;

// The blinking label page 1 shows on its second line while the caller
// wants a chat, and its column.
inline constexpr std::string_view kWantsChatLabel = "[WANTS CHAT]";
inline constexpr std::uint8_t kWantsChatColumn = 56;

// Config.RA's status-line colours: StatusFore + 16 * StatusBack.
std::uint8_t StatusAttr(const DoorState& state);
// Config.RA's wants-chat label colours, blinking: ChatMarkFore + 16 *
// ChatMarkBack + 80h.
std::uint8_t ChatMarkAttr(const DoorState& state);

// Shows status page `page` (1 to 10) unless it is the current page
// (ExitInfo's StatusPage); `page` + kForceRedraw (11 to 20) shows it in any
// case. Sets the door's window to rows 1-23 (page 10: rows 1-25), keeping
// the cursor inside it, and records the page in StatusPage. Numbers with
// no page (0, 6, 16, above 20) change nothing. CurrentAttr is kept.
void ShowStatusPage(DoorState& state, std::uint8_t page);

// Draws the page recorded in StatusPage again (ShowStatusPage with it plus
// kForceRedraw). A recorded value that is no page (0, above 10) draws
// nothing and leaves the window as it is.
void RedrawStatusPage(DoorState& state);

// Shows `text` to the sysop alone on the status line's second row (cut to
// the screen's width), where it stays until the page is drawn again.
void ShowStatusNotice(DoorState& state, std::string_view text);

}  // namespace tiva
