// command_line.h — a command line in the BBS's style, with "*" codes that
// stand for values of the call, turned into a program and its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door_state.h"
#include "platform/io_result.h"

namespace tiva {

// What the codes ask for besides their replacements.
struct CommandFlags {
  bool KeepLink = false;           // *H: the caller's link stays open
  bool UseRunProgramHook = false;  // *M
  bool ClearWantsChat = false;     // *#: after the program
};

struct CommandLine {
  std::string Program;     // the program's name, codes expanded
  std::string Parameters;  // the parameter text, codes expanded, spaces kept
  // The parameter text as words, each code expanded inside its own word:
  // a substituted value is always part of exactly one argument, whatever
  // it holds, and nothing of it is read as quoting.
  std::vector<std::string> Arguments;
  CommandFlags Flags;
};

// The replacement for the code letter after a "*" (already upper-cased),
// cut to 40 characters, with the flag it sets; false when the letter is no
// code. *C is the command processor: COMSPEC, else SHELL, else /bin/sh.
bool CodeReplacement(const DoorState& state, char letter, std::string& replacement, CommandFlags& flags);

// `text` with every code replaced, left to right; the scan never looks
// into a replacement, and a "*" in the last position stays.
std::string ExpandCodes(const DoorState& state, std::string_view text, CommandFlags& flags);

// The parameter text split on spaces; double quotes group a word and are
// removed, an unclosed quote runs to the end.
std::vector<std::string> SplitWords(std::string_view text);

// The line split into the program (up to the first space, after leading
// spaces) and the parameter text (after that one space), then expanded.
CommandLine BuildCommandLine(const DoorState& state, std::string_view line);

// The host program to start: a bare name as it is (looked up on PATH when
// it runs), anything with a drive or a directory through the drive mapping.
IoValue<std::string> HostProgram(Files& files, std::string_view program);

}  // namespace tiva
