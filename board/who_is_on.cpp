#include "board/who_is_on.h"

#include <algorithm>
#include <cstring>

#include "board/folder_files.h"
#include "kit/bbsfiles/door32_sys.h"
#include "kit/bbsfiles/door_sys.h"
#include "kit/bbsfiles/dor_info_alone.h"
#include "kit/bbsfiles/drop_file_text.h"
#include "kit/records/user_on.h"
#include "kit/util/text_utils.h"
#include "platform/cp437.h"

namespace tiva::board {

namespace {

// Far more than a BBS with 255 nodes writes; a larger file is not read.
constexpr std::size_t kUserOnMax = kUserOnSize * 1024;
constexpr std::size_t kDropFileMax = 64 * 1024;

std::vector<UserOnRecord> ReadUserOnFile(const std::string& system) {
  std::vector<UserOnRecord> records;
  if (system.empty()) return records;
  const auto bytes = ReadSmallFile(FindInFolder(system, "USERON.BBS"), kUserOnMax);
  if (!bytes) return records;
  for (std::size_t at = 0; at + kUserOnSize <= bytes->size(); at += kUserOnSize) {
    UserOnRecord record;
    std::memcpy(record.Bytes().data(), bytes->data() + at, kUserOnSize);
    records.push_back(record);
  }
  return records;
}

// The first line of the node's user-does file, or nothing.
std::string UserDoes(const std::string& folder, int node) {
  if (folder.empty()) return {};
  const auto bytes = ReadSmallFile(FindInFolder(folder, "USERDOES." + std::to_string(node)), kDropFileMax);
  if (!bytes) return {};
  const std::vector<std::string_view> lines = DropFileLines(*bytes);
  return lines.empty() ? std::string() : std::string(TrimmedField(lines.front()));
}

// The caller a drop file of another BBS type names, when there is one.
bool FromDropFile(const std::string& folder, NodeCaller& caller) {
  if (const auto text = ReadSmallFile(FindInFolder(folder, "DOOR32.SYS"), kDropFileMax)) {
    const Door32Parse parsed = ParseDoor32Sys(*text);
    if (parsed.problem.empty()) caller.name = parsed.file.caller.real_name;
  } else if (const auto door_sys = ReadSmallFile(FindInFolder(folder, "DOOR.SYS"), kDropFileMax)) {
    const DoorSysParse parsed = ParseDoorSys(*door_sys);
    if (parsed.problem.empty()) caller.name = parsed.caller.real_name;
  } else {
    const std::string name = "DORINFO" + std::to_string(caller.node) + ".DEF";
    auto dor_info = ReadSmallFile(FindInFolder(folder, name), kDropFileMax);
    if (!dor_info) dor_info = ReadSmallFile(FindInFolder(folder, "DORINFO1.DEF"), kDropFileMax);
    if (dor_info) {
      const DorInfoParse parsed = ParseDorInfo(*dor_info);
      if (parsed.problem.empty()) caller.name = parsed.caller.real_name;
    }
  }
  return !caller.name.empty();
}

}  // namespace

std::vector<NodeCaller> ReadWhoIsOn(const BoardArgs& board) {
  const std::vector<UserOnRecord> records = ReadUserOnFile(board.system);
  const std::string node_files = NodeFilesFolder(board);
  std::vector<NodeCaller> callers;
  for (const NodeSpec& spec : board.nodes) {
    NodeCaller caller;
    caller.node = spec.node;
    // The last record for the node wins, as the kit's own search takes the last.
    const auto found = std::find_if(records.rbegin(), records.rend(), [&](const UserOnRecord& record) {
      return record.NodeNumber() == spec.node && !Trim(record.Name().view()).empty();
    });
    if (found != records.rend()) {
      caller.name = found->Name().str();
      caller.city = found->Location().str();
      if (found->Status() == kUserOnStatusInText) caller.doing = found->StatusText().str();
    } else {
      (void)FromDropFile(spec.folder, caller);
    }
    const std::string does = UserDoes(node_files, spec.node);
    if (!does.empty()) caller.doing = does;
    caller.on = !caller.name.empty();
    callers.push_back(std::move(caller));
  }
  return callers;
}

namespace {

std::string Utf8(std::string_view cp437) {
  std::string out;
  // Glyphs, never control codes: a name in a file must not drive the
  // sysop's terminal.
  for (const char ch : cp437) AppendUtf8(out, static_cast<std::uint8_t>(ch));
  return out;
}

// `text` padded with spaces to `width` characters, counted as CP437 bytes.
std::string Column(std::string_view text, std::size_t width) {
  std::string cell = Utf8(text);
  if (text.size() < width) cell.append(width - text.size(), ' ');
  return cell;
}

}  // namespace

std::string WhoListing(const std::vector<NodeCaller>& callers) {
  std::string out = "Node  Caller                               City                       Doing\n";
  for (const NodeCaller& caller : callers) {
    std::string node = std::to_string(caller.node);
    node.resize(6, ' ');
    out += node;
    if (!caller.on) {
      out += "(nobody)\n";
      continue;
    }
    out += Column(caller.name, 37) + Column(caller.city, 27) + Utf8(caller.doing) + "\n";
  }
  return out;
}

}  // namespace tiva::board
