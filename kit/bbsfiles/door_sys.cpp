#include "kit/bbsfiles/door_sys.h"

#include <span>
#include <vector>

#include "kit/bbsfiles/drop_file_text.h"
#include "kit/bbsfiles/replace_file.h"
#include "kit/core/host_notes.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Line numbers, from 1.
constexpr std::size_t kPortLine = 1;
constexpr std::size_t kSpeedLine = 2;
constexpr std::size_t kNodeLine = 4;
constexpr std::size_t kNameLine = 10;
constexpr std::size_t kSecurityLine = 15;
constexpr std::size_t kSecondsLine = 18;
constexpr std::size_t kMinutesLine = 19;
constexpr std::size_t kGraphicsLine = 20;
constexpr std::size_t kAliasLine = 36;  // in the 52-line form only
constexpr std::size_t kShortFormLines = 31;

// "COM1:" or "COM1" (any case): the number; -1 for anything else.
int PortNumber(std::string_view field) {
  const Text<> upper = UpCaseText(field);
  std::string_view text = upper.view();
  if (text.ends_with(':')) text.remove_suffix(1);
  // With the colon gone, four to six characters leave one to three for the number: "COM255:" gives
  // 255, while "COM1000:" is refused by its length. The range check below keeps the later cast to
  // 8 bits exact.
  if (!text.starts_with("COM") || text.size() < 4 || text.size() > 6) return -1;
  std::int32_t value = 0;
  if (!ParseInteger(text.substr(3), value) || value < 0 || value > 255) return -1;
  return value;
}

}  // namespace

DoorSysParse ParseDoorSys(std::string_view content) {
  DoorSysParse parse;
  DropFileFields fields(content);
  if (fields.size() < kShortFormLines) {
    parse.problem = "has " + std::to_string(fields.size()) + " lines, fewer than the " +
                    std::to_string(kShortFormLines) + " of the format";
    return parse;
  }
  DropFileCaller& caller = parse.caller;
  const int port = PortNumber(fields.Text(kPortLine));
  if (port < 0) {
    parse.problem = "has port line 1 that is not COMn: (COM0: for a local caller)";
    return parse;
  }
  caller.local = port == 0;
  caller.com = static_cast<std::uint8_t>(port);
  // A bad number does not stop the parse here. The fields object remembers the problem, so the
  // single check after the last Number call covers speed, node, security and minutes together.
  caller.speed = static_cast<std::uint32_t>(fields.Number(kSpeedLine, 0, INT32_MAX, "a speed"));
  caller.node = static_cast<std::uint8_t>(fields.Number(kNodeLine, 1, 255, "a node"));
  caller.security = ClampedTo16Bits(fields.Number(kSecurityLine, 0, INT32_MAX, "a security level"));
  caller.minutes_left = ClampedTo16Bits(fields.Number(kMinutesLine, 0, INT32_MAX, "a minutes remaining"));
  if (!fields.problem().empty()) {
    parse.problem = fields.problem();
    return parse;
  }
  const Text<> graphics = UpCaseText(fields.Text(kGraphicsLine));
  caller.ansi = graphics == std::string_view("GR") || graphics == std::string_view("RIP");
  caller.real_name = std::string(fields.Text(kNameLine));
  caller.alias = std::string(fields.Text(kAliasLine));
  // The alias stands in for an empty name, so a file is refused for its names when both are empty.
  if (caller.real_name.empty()) caller.real_name = caller.alias;
  if (caller.real_name.empty()) parse.problem = "names no caller (line 10 is empty)";
  return parse;
}

std::string DoorSysWithTimeLeft(std::string_view content, std::uint16_t minutes_left) {
  const std::vector<LineSpan> spans = DropFileLineSpans(content);
  if (spans.size() < kMinutesLine) return {};
  const LineSpan seconds = spans[kSecondsLine - 1];
  const LineSpan minutes = spans[kMinutesLine - 1];
  std::string out(content.substr(0, seconds.begin));
  out += std::to_string(static_cast<unsigned>(minutes_left) * 60);
  out += content.substr(seconds.end, minutes.begin - seconds.end);
  out += std::to_string(minutes_left);
  out += content.substr(minutes.end);
  return out;
}

bool DetectDoorSys(DoorState& state, const std::string& path) {
  Files& files = *state.platform.files;
  if (!files.Exists(path)) return false;
  const DropFileText text = ReadDropFileText(files, path);
  // Refusing ends the program, so the parse below runs on text that was read without a problem.
  if (!text.problem.empty()) RefuseDropFile(state, kDoorSysName, path, text.problem);
  const DoorSysParse parse = ParseDoorSys(text.content);
  if (!parse.problem.empty()) RefuseDropFile(state, kDoorSysName, path, parse.problem);
  UseDropFileCaller(state, parse.caller, path, kDoorSysName);
  return true;
}

void WriteBackDoorSys(DoorState& state, const std::string& path) {
  std::string problem;
  const auto with_time_left = [&](std::string_view old) {
    if (old.find('\0') != std::string_view::npos) {
      problem = "it holds NUL bytes, so it is not a text file";
      return std::string();
    }
    std::string updated = DoorSysWithTimeLeft(old, state.files.ExitInfo.MinutesLeft());
    if (updated.empty()) problem = "it has lost its time lines";
    return updated;
  };
  const ReplaceOutcome outcome = ReplaceFileWhole(*state.platform.files, path, kDropFileMaxBytes, with_time_left);
  if (outcome.ok()) return;
  const std::string shown = HostPathText(state, path);
  if (outcome.replaced) {
    NoteHostProblem(state, shown + " was written back, but may not be on the disk yet: " + ReplaceFailureText(outcome));
  } else if (outcome.failed == ReplaceStep::kMake) {
    NoteHostProblem(state, shown + " was not written back: " + problem);
  } else {
    NoteHostProblem(
        state, shown + " was not written back: " + ReplaceFailureText(outcome) + "; the BBS keeps the file as it was");
  }
}

void ReadBackDoorSys(DoorState& state, const std::string& path) {
  const DropFileText text = ReadDropFileText(*state.platform.files, path);
  const DoorSysParse parse = text.problem.empty() ? ParseDoorSys(text.content) : DoorSysParse{};
  const std::string& problem = text.problem.empty() ? parse.problem : text.problem;
  if (!problem.empty()) {
    NoteHostProblem(state, HostPathText(state, path) + " could not be read back after the program: it " + problem +
                               "; the door keeps the caller's time as it was");
    return;
  }
  state.files.ExitInfo.SetMinutesLeft(parse.caller.minutes_left);
}

}  // namespace tiva
