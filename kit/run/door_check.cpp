#include "kit/run/door_check.h"

#include <optional>
#include <utility>

#include "kit/bbsfiles/bbs_detect.h"
#include "kit/bbsfiles/bbs_types.h"
#include "kit/bbsfiles/door32_sys.h"
#include "kit/bbsfiles/door_sys.h"
#include "kit/bbsfiles/dor_info.h"
#include "kit/bbsfiles/dor_info_alone.h"
#include "kit/bbsfiles/drop_file_caller.h"
#include "kit/bbsfiles/drop_file_text.h"
#include "kit/core/door_files.h"
#include "kit/core/host_notes.h"
#include "kit/core/program_end.h"
#include "kit/core/text_sink.h"
#include "kit/util/dos_error_text.h"
#include "kit/util/path_text.h"
#include "kit/util/text_utils.h"
#include "platform/new_file_probe.h"
#include "platform/serial_port_factory.h"

namespace tiva {

namespace {

constexpr std::uint64_t kLowSpaceBytes = 1024 * 1024;
constexpr std::string_view kDefaultLogName = "TIVA.LOG";
constexpr std::string_view kDisplayExtensions[] = {".TVA", ".AVT", ".ANS", ".ASC"};

// What the check found of the drop file, for the items after it.
struct DropFound {
  std::string kind;  // "EXITINFO.BBS", "DOOR32.SYS", ...
  std::string path;
  bool usable = false;
  bool written_back = false;
  bool local = false;
  std::string link;  // in TIVA_COMn's form as the file names it; empty: by port
  std::uint8_t com = 1;
  std::string link_problem;
};

// A start's messages to the local screen go nowhere during a check.
struct Discard : TextSink {
  void Write(std::string_view) override {}
};

class Checker {
 public:
  explicit Checker(DoorState& state) : state_(state) {}

  void Ok(std::string item, std::string text) { lines_.push_back({std::move(item), true, false, std::move(text)}); }
  void Problem(std::string item, std::string text, bool fatal) {
    lines_.push_back({std::move(item), false, fatal, std::move(text)});
  }
  DoorState& state() { return state_; }
  Files& files() { return *state_.platform.files; }
  std::string Setting(std::string_view name) {
    const std::optional<std::string> value = state_.platform.environment->Get(name);
    return value ? *value : std::string();
  }
  std::string Host(std::string_view path) { return HostPathText(state_, path); }
  std::vector<CheckLine> Take() { return std::move(lines_); }

 private:
  DoorState& state_;
  std::vector<CheckLine> lines_;
};

// The node folder as a start takes it from -D; the drop file it names.
bool EnterNodeFolder(Checker& c, const DoorArguments& arguments) {
  FilesState& files = c.state().files;
  if (arguments.node != 0) files.CommandLineNode = arguments.node;
  if (!arguments.drop_file.empty()) {
    const std::string full = c.files().FullPath(arguments.drop_file);
    if (c.files().ChangeDirectory(full).ok()) {
      files.CurrentDir = PathWithBackslash(full);
    } else {
      const std::string dir = DirectoryOf(full);
      if (const IoResult entered = c.files().ChangeDirectory(dir); !entered.ok()) {
        c.Problem("node folder", c.Host(dir) + " cannot be entered: " + DosErrorText(entered.error), true);
        return false;
      }
      files.CurrentDir = PathWithBackslash(dir);
      files.DropFilePath = full;
      if (!c.files().Exists(full)) {
        c.Problem("drop file", "the drop file " + c.Host(full) + " named on the command line does not exist", true);
        return false;
      }
    }
  }
  c.Ok("node folder", c.Host(files.CurrentDir));
  return true;
}

bool ReadRecordStart(Checker& c, DropFound& found) {
  const IoValue<FileHandle> file = c.files().Open(found.path, open_mode::kRead | open_mode::kDenyNone);
  if (!file.ok()) {
    c.Problem("drop file", "cannot read " + c.Host(found.path) + ": " + DosErrorText(file.error), true);
    return false;
  }
  const IoValue<std::uint64_t> size = c.files().Size(file.value);
  ExitInfoRecord& record = c.state().files.ExitInfo;
  const IoValue<std::size_t> read = c.files().Read(file.value, record.Bytes());
  (void)c.files().Close(file.value);  // read only
  if (!size.ok() || !read.ok()) {
    c.Problem("drop file", "cannot read " + c.Host(found.path), true);
    return false;
  }
  if (size.value == 0) {
    c.Problem("drop file", c.Host(found.path) + " is empty", true);
    return false;
  }
  found.local = record.Speed() == 0;
  return true;
}

std::optional<DropFound> FindRemoteAccess(Checker& c) {
  DoorState& state = c.state();
  if (!FileExists(state, "Config.RA", "RA")) return std::nullopt;
  state.files.BbsKind = bbs_kind::kRemoteAccess;
  state.files.SystemDir = PathWithBackslash(c.Setting("RA"));
  state.files.ExitInfoPath = c.files().FullPath(state.files.CurrentDir + "EXITINFO.BBS");
  DropFound found;
  found.kind = "EXITINFO.BBS";
  found.written_back = true;
  try {
    ReadBbsConfig(state);
  } catch (const ProgramEnd&) {
    c.Problem("BBS type", "RemoteAccess, but Config.RA cannot be read", true);
    return found;
  }
  if (state.files.BbsKind != bbs_kind::kRemoteAccess) {
    c.Problem("BBS type", "Config.RA is older than RemoteAccess 2.00", true);
    return found;
  }
  c.Ok("BBS type", "RemoteAccess (Config.RA)");
  found.path = state.files.ExitInfoPath;
  if (!c.files().Exists(found.path)) {
    c.Problem("drop file", c.Host(found.path) + " is not there", true);
    return found;
  }
  if (!ReadRecordStart(c, found)) return found;
  try {
    ReadDorInfo(state);
  } catch (const ProgramEnd&) {
    c.Problem("drop file", "DORINFO1.DEF beside it cannot be read", true);
    return found;
  }
  found.com = state.files.DorInfoPort;
  found.usable = true;
  c.Ok("drop file", c.Host(found.path) + " can be read");
  return found;
}

// The files the start would look at, in its order.
std::vector<std::string> OtherCandidates(DoorState& state) {
  const FilesState& files = state.files;
  if (!files.DropFilePath.empty()) return {files.DropFilePath};
  std::vector<std::string> candidates{DropFilePathFor(state, kDoor32SysName), DropFilePathFor(state, kDoorSysName)};
  for (std::string& path : DorInfoAloneCandidates(state)) candidates.push_back(std::move(path));
  return candidates;
}

// Reads the file of another BBS; the problem, if it cannot be used.
std::string ParseOther(Checker& c, DropFound& found, std::string_view content) {
  if (found.kind == "DOOR32.SYS") {
    const Door32Parse parse = ParseDoor32Sys(content);
    if (!parse.problem.empty()) return parse.problem;
    const auto kind_of = c.state().platform.descriptor_kind ? c.state().platform.descriptor_kind : DescriptorKindOf;
    const Door32Link link = LinkForDoor32(parse.file.comm_type, parse.file.handle, kind_of(parse.file.handle),
                                          SettingOn(c.state(), "TIVA_TELNET"));
    found.local = link.local;
    found.link = link.setting;
    found.link_problem = link.problem;
    return {};
  }
  if (found.kind == "DOOR.SYS") {
    const DoorSysParse parse = ParseDoorSys(content);
    found.written_back = true;
    found.local = parse.caller.local;
    found.link = parse.caller.link;
    found.com = parse.caller.com;
    return parse.problem;
  }
  if (DorInfoNodeOf(found.kind) != 0) {
    const DorInfoParse parse = ParseDorInfo(content);
    found.local = parse.caller.local;
    found.com = parse.caller.com;
    return parse.problem;
  }
  return "is of no kind the door knows (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF, EXITINFO.BBS)";
}

std::optional<DropFound> FindOtherDropFile(Checker& c) {
  for (const std::string& path : OtherCandidates(c.state())) {
    if (!c.files().Exists(path)) continue;
    DropFound found;
    found.kind = UpperFileName(path);
    found.path = path;
    if (DorInfoNodeOf(found.kind) != 0 && c.files().Exists(DirectoryOf(c.files().FullPath(path)) + "EXITINFO.BBS"))
      continue;  // RemoteAccess's own, which needs Config.RA
    c.state().files.BbsKind = bbs_kind::kRegistered;
    const std::string system = c.Setting("RA");
    c.state().files.SystemDir = system.empty() ? DirectoryOf(c.files().FullPath(path)) : PathWithBackslash(system);
    c.Ok("BBS type", found.kind + " alone (no Config.RA)");
    const DropFileText text = ReadDropFileText(c.files(), path);
    std::string problem = text.problem;
    if (problem.empty() && text.content.empty()) problem = "is empty";
    if (problem.empty()) problem = ParseOther(c, found, text.content);
    if (!problem.empty()) {
      c.Problem("drop file", c.Host(path) + " " + problem, true);
      return found;
    }
    found.usable = true;
    c.Ok("drop file", c.Host(path) + " can be read");
    return found;
  }
  return std::nullopt;
}

void CheckWriteBack(Checker& c, const DropFound& found) {
  if (!found.written_back) {
    c.Ok("write-back", found.kind + " is not written back");
    return;
  }
  const std::string cause = c.files().NewFileProblem(c.state().files.CurrentDir);
  if (cause.empty()) {
    c.Ok("write-back", "the node folder can take " + found.kind + " written back");
  } else {
    c.Problem("write-back", "the drop file cannot be written back: " + cause, false);
  }
}

void CheckLink(Checker& c, const DropFound& found) {
  std::string name;
  std::string value;
  const std::string& command_line = c.state().link.CommandLineLink;
  if (!command_line.empty()) {
    name = "--link";
    value = command_line;
  } else if (found.local) {
    c.Ok("caller link", "a local caller, as the drop file says");
    return;
  } else if (!found.link_problem.empty()) {
    c.Problem("caller link", found.link_problem, true);
    return;
  } else if (!found.link.empty()) {
    name = found.kind;
    value = found.link;
  } else {
    if (found.com < 1 || found.com > 8) {
      c.Problem("caller link", "COM" + std::to_string(found.com) + " is not a port that can be set", true);
      return;
    }
    name = "TIVA_COM" + std::to_string(found.com);
    value = c.Setting(name);
    if (value.empty()) {
      c.Problem("caller link", name + " is not set", true);
      return;
    }
  }
  if (const std::string problem = PortSettingProblem(value); !problem.empty()) {
    c.Problem("caller link", name + "=" + value + ": " + problem, true);
  } else {
    c.Ok("caller link", name + "=" + value);
  }
}

void CheckDoorFiles(Checker& c, const DoorCheckFiles& door_files) {
  for (const std::string& name : door_files.needed) {
    const DoorFileSearch search = FindDoorFile(c.state(), name);
    if (search.found()) {
      c.Ok("door file", name + " found as " + c.Host(search.path));
    } else {
      c.Problem("door file", DoorFileMissingText(name, search), true);
    }
  }
  for (const std::string& name : door_files.displays) {
    std::string shown;
    for (const std::string& place : c.state().files.DoorPlaces) {
      for (const std::string_view extension : kDisplayExtensions) {
        const std::string path = place + name + std::string(extension);
        if (shown.empty() && c.files().Exists(path)) shown = c.Host(path);
      }
    }
    c.Ok("display file", shown.empty() ? name + ": none, the door goes on without it" : name + ": " + shown);
  }
}

void CheckLanguage(Checker& c) {
  const FilesState& files = c.state().files;
  const bool remote_access = files.BbsKind == bbs_kind::kRemoteAccess;
  const std::string path = files.SystemDir + (remote_access ? "LANGUAGE.RA" : "ENGLISH.RAL");
  if (c.files().Exists(path)) {
    c.Ok("language", c.Host(path));
  } else if (remote_access) {
    c.Problem("language", c.Host(path) + " is not there: the built-in English texts are used", false);
  } else {
    c.Ok("language", "the built-in English texts (no ENGLISH.RAL in " + c.Host(files.SystemDir) + ")");
  }
}

void CheckLog(Checker& c) {
  FilesState& files = c.state().files;
  std::string log;
  if (files.BbsKind == bbs_kind::kRemoteAccess) {
    log = files.ConfigRa.LogFile().str();
    if (log.empty()) log = files.ProgramDir + std::string(kDefaultLogName);
  } else {
    log = c.Setting("TIVA_LOG");
    if (log.empty()) {
      c.Ok("system log", "none: TIVA_LOG is not set");
      return;
    }
  }
  const IoValue<std::string> host = c.files().HostPath(log);
  const std::string problem = host.ok() ? WriteProblem(host.value) : DosErrorText(host.error);
  if (problem.empty()) {
    c.Ok("system log", c.Host(log) + " can be written");
  } else {
    c.Problem("system log", c.Host(log) + " cannot be written: " + problem, false);
  }
}

void CheckNodeFiles(Checker& c) {
  FilesState& files = c.state().files;
  if (files.BbsKind != bbs_kind::kRemoteAccess || files.ConfigRa.MultiNode() == 0) {
    c.Ok("node files", "none on this system");
    return;
  }
  const Text<> configured = files.ConfigRa.NodeFilesDir();
  const std::string dir = configured.empty() ? files.SystemDir : PathWithBackslash(configured.view());
  if (const std::string cause = c.files().NewFileProblem(dir); !cause.empty()) {
    c.Problem("node files", c.Host(dir) + " cannot take the node's files: " + cause, false);
  } else {
    c.Ok("node files", c.Host(dir) + " can take the node's files");
  }
}

void CheckFreeSpace(Checker& c) {
  const IoValue<std::string> host = c.files().HostPath(c.state().files.CurrentDir);
  const std::optional<std::uint64_t> free = host.ok() ? FreeBytes(host.value) : std::nullopt;
  if (!free) {
    c.Problem("free space", "the host cannot say how much room the node folder has", false);
    return;
  }
  const std::string text = std::to_string(*free / (1024 * 1024)) + " MB free on the drop file's file system";
  if (*free < kLowSpaceBytes) {
    c.Problem("free space", "only " + text, false);
  } else {
    c.Ok("free space", text);
  }
}

}  // namespace

std::vector<CheckLine> CheckDoorSetUp(DoorState& state, const DoorArguments& arguments,
                                      const DoorCheckFiles& door_files) {
  Discard discard;
  TextSink* const output = state.output.StdOut;
  if (output == nullptr) state.output.StdOut = &discard;
  state.link.CommandLineLink = arguments.link;
  Checker c(state);
  if (EnterNodeFolder(c, arguments)) {
    std::optional<DropFound> found = FindRemoteAccess(c);
    if (!found) found = FindOtherDropFile(c);
    if (!found) {
      c.Problem("BBS type",
                "no BBS found: no Config.RA (here or in RA's folder), DOOR32.SYS, DOOR.SYS or DORINFO1.DEF in " +
                    c.Host(state.files.CurrentDir),
                true);
    } else if (found->usable) {
      CheckWriteBack(c, *found);
      CheckLink(c, *found);
    }
    if (found) {
      CheckLanguage(c);
      CheckLog(c);
      CheckNodeFiles(c);
    }
    CheckFreeSpace(c);
  }
  CheckDoorFiles(c, door_files);
  (void)state.platform.files->ChangeDirectory(state.files.StartDir);  // where the check was started
  state.output.StdOut = output;
  return c.Take();
}

std::string CheckLineText(const CheckLine& line) {
  return line.item + (line.ok ? ": OK: " : ": PROBLEM: ") + line.text;
}

bool CallerCouldBeServed(const std::vector<CheckLine>& lines) {
  for (const CheckLine& line : lines)
    if (line.fatal) return false;
  return true;
}

}  // namespace tiva
