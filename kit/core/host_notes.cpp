#include "kit/core/host_notes.h"

#include <algorithm>

#include "kit/core/std_output.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/printable_text.h"

namespace tiva {

namespace {

// The message without what only decorates it on a PC screen: the bullet
// (a code page 437 byte) and the blanks around the words.
std::string PlainMessage(std::string_view line) {
  std::string plain;
  for (const char ch : line) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) plain += ch;
  }
  const std::size_t first = plain.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return plain.substr(first, plain.find_last_not_of(' ') - first + 1);
}

// Config.RA names the log; one too old to be used may name anything.
bool LogUsable(const DoorState& state) {
  return state.files.ConfigRead && state.files.BbsKind != bbs_kind::kNone && state.hooks.core.Log;
}

// `rest` (which may hold '\\') after `directory`, with '/' between all.
std::string AfterDirectory(const std::string& directory, std::string_view rest) {
  std::string joined = directory;
  if (rest.empty()) return joined;
  if (!joined.ends_with('/')) joined += '/';
  for (const char ch : rest) joined += ch == '\\' ? '/' : ch;
  return joined;
}

}  // namespace

void WriteHaltingLine(DoorState& state, std::string_view line) {
  WriteLine(state, line);
  if (std::string plain = PlainMessage(line); !plain.empty()) state.HostNotices.push_back(std::move(plain));
}

void NoteHostProblem(DoorState& state, std::string_view text) {
  state.HostNotices.push_back(PrintableText(text));
  if (LogUsable(state)) state.hooks.core.Log(text);
}

std::string HostPathText(DoorState& state, std::string_view path) {
  // Where the path leads nowhere, the longest front part that maps
  // still shows the host directory, and the rest follows it.
  std::string_view rest;
  for (std::string_view front = path; state.platform.files != nullptr && !front.empty();) {
    if (const IoValue<std::string> host = state.platform.files->HostPath(front); host.ok()) {
      return AfterDirectory(host.value, rest);
    }
    const std::size_t separator = front.find_last_of("\\/");
    if (separator == std::string_view::npos || separator == 0) break;
    rest = path.substr(separator + 1);
    front = front.substr(0, separator);
  }
  std::string shown(path);
  if (shown.starts_with('/')) std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

std::string RunErrorCause(DoorState& state, const ProgramEnd& end) {
  if (!end.has_fault_location || end.file.empty()) return {};
  return "run-time error " + std::to_string(end.code) + " on " + HostPathText(state, end.file) + ": " +
         DosErrorText(end.code);
}

}  // namespace tiva
