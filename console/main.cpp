// tiva-console: the sysop's console for a door that runs without one.
#include <cstddef>

#include "console/console_program.h"

int main(int argc, char** argv) { return tiva::console::RunConsoleProgram({argv, static_cast<std::size_t>(argc)}); }
