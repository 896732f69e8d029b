// sysop_chat.h — the sysop's chat with the caller: the screen split in two,
// the sysop's lines in the upper half and the caller's in the lower, both
// screens showing the same, the call's time standing still meanwhile.
#pragma once

#include <cstdint>

#include "kit/core/door_state.h"

namespace tiva {

// The scan code of Alt-C, the sysop's chat key.
inline constexpr std::uint8_t kChatScanCode = 0x2E;

// Prompts the chat shows: the divider's title and the goodbye line.
inline constexpr std::uint16_t kChatStartPrompt = 69;
inline constexpr std::uint16_t kChatEndPrompt = 71;

// What the system log is told after a chat, followed by its length
// (", 2:05" for two minutes and five seconds).
inline constexpr std::string_view kChatLogText = "Chat with sysop";

// Runs a chat until the sysop presses Esc: clears both screens, draws the
// two halves and a divider, and puts each side's typing (printable
// characters, Backspace, Enter; words wrapped at the line's end) in its
// half. A remote caller with a plain terminal (no ANSI, no AVATAR: its
// cursor cannot move up) gets both sides' lines in turn, one after another. Meanwhile the call's minutes and the
// inactivity timer stand still and the sysop's other hot keys are plain keys. Afterwards both screens are cleared,
// prompt 71 is shown, the caller's chat request is cleared, the log gets kChatLogText with the chat's length, and the
// time, inactivity and hot keys are as they were. A door may call it (to answer the caller's page); the kit runs it for
// Alt-C. Carrier loss still ends the call.
void SysopChat(DoorState& state);

// Puts SysopChat on Alt-C in SysopKeyTable.
void InstallSysopChatKey(DoorState& state);

}  // namespace tiva
