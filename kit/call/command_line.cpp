#include "kit/call/command_line.h"

#include <algorithm>

#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::size_t kMaxReplacement = 40;

std::string Number(std::int32_t value) { return NumberToText(value).str(); }

std::string CommandProcessor(const Environment& environment) {
  // A setting that is there but empty names no program.
  if (auto comspec = environment.Get("COMSPEC"); comspec && !comspec->empty()) return *comspec;
  if (auto shell = environment.Get("SHELL"); shell && !shell->empty()) return *shell;
  return "/bin/sh";
}

std::string FirstName(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

// Everything after the first space: "Mary Ann Lee" gives "Ann Lee", and "Cher" stays whole.
std::string LastName(std::string_view name) {
  const std::size_t space = name.find(' ');
  return std::string(space == std::string_view::npos ? name : name.substr(space + 1));
}

// The value of a code that stands for something; false for the rest.
bool ValueCode(const DoorState& state, char letter, std::string& value) {
  const ExitInfoRecord& info = state.files.ExitInfo;
  switch (letter) {
    case 'B':
      value = Number(info.Speed());
      return true;
    case 'C':
      value = CommandProcessor(*state.platform.environment);
      return true;
    case 'F':
      value = FirstName(info.UserName().view());
      return true;
    case 'L':
      value = LastName(info.UserName().view());
      return true;
    case 'G':
      value.assign(1, state.output.AnsiOn ? '1' : '0');
      return true;
    case 'N':
      value = Number(state.NodeNumber);
      return true;
    case 'P':
      value = Number(state.files.DorInfoPort);
      return true;
    case 'R':
      value = Number(info.ProgramNumber());
      return true;
    case 'T':
      value = Number(info.MinutesLeft());
      return true;
    default:
      return false;
  }
}

// Codes that stand for nothing, some with an effect.
bool EmptyCode(char letter, CommandFlags& flags) {
  switch (letter) {
    case 'H':
      flags.KeepLink = true;
      return true;
    case 'M':
      flags.UseRunProgramHook = true;
      return true;
    case '#':
      flags.ClearWantsChat = true;
      return true;
    case '!':
    case '0':
    case '1':
    case 'A':
    case 'D':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CodeReplacement(const DoorState& state, char letter, std::string& replacement, CommandFlags& flags) {
  // ExpandCodes reuses one buffer for all codes, so without this a code that stands for nothing
  // would repeat the value before it.
  replacement.clear();
  if (EmptyCode(letter, flags)) return true;
  if (!ValueCode(state, letter, replacement)) return false;
  if (replacement.size() > kMaxReplacement) replacement.resize(kMaxReplacement);
  return true;
}

std::string ExpandCodes(const DoorState& state, std::string_view text, CommandFlags& flags) {
  std::string out;
  std::string replacement;
  std::size_t i = 0;
  while (i < text.size()) {
    // When the letter is no code, only the "*" is copied and the next character is looked at
    // afresh. So "**N" on node 3 gives "*3": the second "*" still starts a code.
    if (text[i] == '*' && i + 1 < text.size() && CodeReplacement(state, UpCaseChar(text[i + 1]), replacement, flags)) {
      out += replacement;
      i += 2;
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char ch : text) {
    if (ch == '"') {
      quoted = !quoted;
      // A quote starts a word even when nothing follows inside it, so "" yields an empty argument,
      // which a test on word.empty() would lose.
      in_word = true;
    } else if (ch == ' ' && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += ch;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

CommandLine BuildCommandLine(const DoorState& state, std::string_view line) {
  const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
  line.remove_prefix(start);
  const std::size_t space = line.find(' ');
  const std::string_view program = line.substr(0, space);
  const std::string_view parameters = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);

  CommandLine command;
  command.Program = ExpandCodes(state, program, command.Flags);
  command.Parameters = ExpandCodes(state, parameters, command.Flags);
  for (const std::string& word : SplitWords(parameters)) {
    CommandFlags same_flags;
    std::string argument = ExpandCodes(state, word, same_flags);
    // A word of codes that stand for nothing (`prog *H *N`) vanishes, as
    // it did from a DOS command line; an empty word written as "" stays.
    if (argument.empty() && !word.empty()) continue;
    command.Arguments.push_back(std::move(argument));
  }
  return command;
}

IoValue<std::string> HostProgram(Files& files, std::string_view program) {
  if (program.find_first_of("\\/:") == std::string_view::npos) return {std::string(program)};
  return files.HostPath(program);
}

}  // namespace tiva
