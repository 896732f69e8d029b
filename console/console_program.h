// console_program.h — tiva-console from its command line to its exit code.
#pragma once

#include <span>

namespace tiva::console {

// Runs the console with `argv` as main receives it (the program name
// first), on standard input and output, and returns the exit code: 0 when
// the sysop detached or the door ended, 1 when a file or the terminal
// cannot be used, 2 for a wrong command line. A signal that ends it ends
// it by that signal, after the terminal has been given back.
int RunConsoleProgram(std::span<const char* const> argv);

}  // namespace tiva::console
