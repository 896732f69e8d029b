/*
 * Builds the key reader from descriptor and clock, keeping scroll_lock by reference.
 */
#include "platform/terminal_keyboard.h"

#include <utility>

namespace tiva {

TerminalKeyboard::TerminalKeyboard(int fd, const ScrollLockSource& scroll_lock, MillisecondClock clock)
    : reader_(fd, std::move(clock)), scroll_lock_(scroll_lock) {}

}  // namespace tiva
