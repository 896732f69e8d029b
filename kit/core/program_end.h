// program_end.h — how the program ends from anywhere: Halt and RunError
// unwind to the program's main, where the exit handler runs once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tiva {

// Thrown by Halt and RunError; caught only by RunProgram (and by the exit
// handler around its own steps).
struct ProgramEnd {
  int code = 0;
  bool has_fault_location = false;  // set only for run-time errors
  std::uint32_t fault_location = 0;
  // The file a run-time error was about, as the kit named it (empty when
  // none was named).
  std::string file;
};

// Where in the source a run-time error was raised. Filled in by the
// compiler at the call site (std::source_location is not available with
// every compiler the project builds with, the builtins are).
struct SourcePlace {
  const char* file = __builtin_FILE();
  unsigned line = __builtin_LINE();
};

// Ends the program with `code` (0 for every ending the kit decides).
[[noreturn]] void Halt(int code);

// Ends the program with a run-time error: exit code `number`, and a fault
// location derived from where it was raised (stable for a build).
[[noreturn]] void RunError(int number, SourcePlace where = SourcePlace{});

// RunError for an operation on `file`, which the sysop is told about.
[[noreturn]] void RunError(int number, std::string_view file, SourcePlace where = SourcePlace{});

// The 32-bit location reported for a run-time error raised at `where`:
// a hash of the source file's name in the high 16 bits, the line in the
// low 16.
std::uint32_t FaultLocationOf(const SourcePlace& where);

// A fault location as the sysop reads it: two groups of four upper-case
// hexadecimal digits, "XXXX:YYYY" (high 16 bits, then low 16 bits).
std::string FaultLocationText(std::uint32_t location);

}  // namespace tiva
