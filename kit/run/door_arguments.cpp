#include "kit/run/door_arguments.h"

#include <cstddef>

#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/path_text.h"

namespace tiva {

namespace {

// The views point into the argument itself, so an Option must not outlive the argv strings.
struct Option {
  std::string_view name;  // as the command line has it, without "=VALUE"
  std::string_view value;
  bool has_value = false;
};

Option SplitOption(std::string_view argument) {
  // Only a double-dash argument is split, at its first '=': "--link=a=b" gives the value "a=b",
  // while "-N=3" stays whole and matches no known name.
  const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
  if (equals == std::string_view::npos) return {argument, {}, false};
  return {argument.substr(0, equals), argument.substr(equals + 1), true};
}

bool ParseNode(std::string_view text, std::uint8_t& node) {
  unsigned value = 0;
  // At most three digits keeps the sum at 999 or less, so it cannot overflow before the range
  // check; "007" is node 7, "0007" is refused.
  if (text.empty() || text.size() > 3) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > 255) return false;
  node = static_cast<std::uint8_t>(value);
  return true;
}

// Takes one option's value into `arguments`; the problem, if any.
std::string TakeOption(std::string_view name, std::string_view value, DoorArguments& arguments) {
  if (value.empty()) return std::string(name) + " wants a value";
  if (name == "-D" || name == "--dropfile") {
    arguments.drop_file = std::string(value);
  } else if (name == "-N" || name == "--node") {
    if (!ParseNode(value, arguments.node)) return std::string(name) + " wants a node number from 1 to 255";
  } else {
    // TakesValue has already turned other names away, so only --link arrives here; a name added
    // there needs its own branch above.
    arguments.link = std::string(value);
  }
  return {};
}

bool TakesValue(std::string_view name) {
  return name == "-D" || name == "--dropfile" || name == "-N" || name == "--node" || name == "--link";
}

// "-N=3" is a kit option mistyped, not a word of the BBS's own.
bool IsShortOptionWithEquals(std::string_view word) {
  return word.size() >= 3 && (word.starts_with("-D") || word.starts_with("-N")) && word[2] == '=';
}

std::string IgnoredWordsText(const std::vector<std::string>& words) {
  std::string text = "ignored the command line's ";
  text += words.size() == 1 ? "word" : "words";
  text += " the kit does not know:";
  for (const std::string& word : words) text += " \"" + word + "\"";
  return text;
}

void EnterDropFileDirectory(DoorState& state, const std::string& drop_file) {
  Files& files = *state.platform.files;
  const std::string full = files.FullPath(drop_file);
  // A folder is the node folder itself: its drop file is looked for there
  // as it would be in the current folder.
  if (files.ChangeDirectory(full).ok()) {
    state.files.CurrentDir = PathWithBackslash(full);
    return;
  }
  const std::string dir = DirectoryOf(full);
  if (const IoResult entered = files.ChangeDirectory(dir); !entered.ok()) {
    NoteHostProblem(state, "the drop file's directory " + HostPathText(state, dir) +
                               " cannot be entered: " + DosErrorText(entered.error));
    WriteHaltingLine(state, " \xFE No BBS system detected, halting !");
    Halt(0);
  }
  // The BBS said where the caller's drop file is: without it there is no
  // call to run, whatever else the directory holds.
  if (!files.Exists(full)) {
    NoteHostProblem(state, "the drop file " + HostPathText(state, full) + " named on the command line does not exist");
    WriteHaltingLine(state, " \xFE No BBS system detected, halting !");
    Halt(0);
  }
  state.files.CurrentDir = PathWithBackslash(dir);
  state.files.DropFilePath = full;
}

}  // namespace

ParsedDoorArguments ParseDoorArguments(std::span<const char* const> argv) {
  ParsedDoorArguments parsed;
  const std::span<const char* const> rest = argv.subspan(argv.empty() ? 0 : 1);
  for (std::size_t i = 0; i < rest.size() && parsed.problem.empty(); ++i) {
    const Option option = SplitOption(rest[i]);
    if (const std::string_view word = rest[i]; IsShortOptionWithEquals(word)) {
      parsed.problem = std::string(word) + ": write " + std::string(word.substr(0, 2)) + " " +
                       std::string(word.substr(3)) + " instead";
    } else if (!TakesValue(option.name)) {
      parsed.arguments.ignored.emplace_back(rest[i]);
    } else if (option.has_value) {
      parsed.problem = TakeOption(option.name, option.value, parsed.arguments);
    } else if (i + 1 < rest.size()) {
      parsed.problem = TakeOption(option.name, rest[++i], parsed.arguments);
    } else {
      parsed.problem = std::string(option.name) + " wants a value";
    }
  }
  return parsed;
}

std::string DoorUsageLine(std::string_view program, std::string_view problem, std::string_view other_forms) {
  std::string line(program);
  line += ": ";
  line += problem;
  line += "\nUsage: ";
  line += program;
  line += " [-D PATH] [-N NODE] [--link LINK] [--check]";
  line += other_forms;
  line += '\n';
  return line;
}

void UseDoorArguments(DoorState& state, const DoorArguments& arguments) {
  if (!arguments.ignored.empty()) {
    // Told at once on the error stream; the log has it once StartDoor
    // has found the log.
    state.files.IgnoredArgumentsNote = IgnoredWordsText(arguments.ignored);
    state.HostNotices.push_back(state.files.IgnoredArgumentsNote);
  }
  if (!arguments.drop_file.empty()) EnterDropFileDirectory(state, arguments.drop_file);
  if (arguments.node != 0) {
    state.files.CommandLineNode = arguments.node;
    state.NodeNumber = arguments.node;
  }
  state.link.CommandLineLink = arguments.link;
  if (!arguments.link.empty()) state.platform.link_named(arguments.link);
}

}  // namespace tiva
