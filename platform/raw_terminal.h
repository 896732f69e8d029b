// raw_terminal.h — a terminal's settings for a program that takes every
// byte itself: no echo, no line editing, no signal characters, no CR/LF
// translation either way, eight-bit characters.
#pragma once

#include <termios.h>

namespace tiva {

// Turns `t` into those settings; reads return at once with whatever is
// there (VMIN and VTIME 0).
void MakeRaw(termios& t);

}  // namespace tiva
