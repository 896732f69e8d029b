// program_end.h — how the program ends from anywhere: Halt and RunError
// unwind to the program's main, where the exit handler runs once.
//
// The error model, for door authors: an ending (Halt, RunError, and every
// ending the kit decides itself: carrier lost, time up, the sysop's keys)
// travels as a ProgramEnd, which is deliberately not a std::exception, so
// `catch (const std::exception&)` in a door never sees it. A door lets it
// pass: `catch (...)` must rethrow (`throw;`). One that swallows it by
// mistake cannot cancel it: while the program runs, the ending stays
// pending, the next kit call (any output, wait or key poll) ends the
// program again, and a main block that returns ends with the pending
// ending's code. Any other exception that leaves the door's main block is
// the door failing: the kit logs "the door failed: WHAT", writes the drop
// file back, removes the user-does file and ends with kDoorFailedExitCode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tiva {

// The exit code of a run whose door code threw an exception of its own
// (anything but a ProgramEnd) out of its main block.
inline constexpr int kDoorFailedExitCode = 217;

// Thrown by Halt and RunError; caught only by RunProgram (and by the exit
// handler around its own steps). Not derived from std::exception.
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

// Keeps the ending raised while it lives (one at a time, for RunProgram):
// Halt and RunError note their ending here as well as throwing it, so that
// a door's `catch (...)` cannot make it vanish.
class PendingEndScope {
 public:
  PendingEndScope();
  ~PendingEndScope();
  PendingEndScope(const PendingEndScope&) = delete;
  PendingEndScope& operator=(const PendingEndScope&) = delete;

  // The ending raised and not yet taken, if any.
  const std::optional<ProgramEnd>& pending() const { return pending_; }
  // Forgets it: the program's frame has caught it.
  void Take() { pending_.reset(); }

 private:
  friend void NotePendingEnd(const ProgramEnd& end);
  friend void RaisePendingEnd();
  std::optional<ProgramEnd> pending_;
  PendingEndScope* outer_;
};

// Throws the pending ending again when one was raised and swallowed; does
// nothing otherwise (and outside a PendingEndScope). The kit calls it at
// every output, wait and key poll.
void RaisePendingEnd();

// The 32-bit location reported for a run-time error raised at `where`:
// a hash of the source file's name in the high 16 bits, the line in the
// low 16.
std::uint32_t FaultLocationOf(const SourcePlace& where);

// A fault location as the sysop reads it: two groups of four upper-case
// hexadecimal digits, "XXXX:YYYY" (high 16 bits, then low 16 bits).
std::string FaultLocationText(std::uint32_t location);

}  // namespace tiva
