/*
 * Turns a DOOR32.SYS file into the caller and link setting the door runs with. DetectDoor32Sys
 * reads the text, has ParseDoor32Sys check and convert it, asks the platform what the named handle
 * is, and lets LinkForDoor32 choose the connection before UseDropFileCaller takes the result. The
 * parser and the link choice touch neither files nor state and report trouble as a problem string,
 * which the detector turns into a refusal that ends the program.
 */
#include "kit/bbsfiles/door32_sys.h"

#include "kit/bbsfiles/drop_file_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Line numbers, from 1.
constexpr std::size_t kCommTypeLine = 1;
constexpr std::size_t kHandleLine = 2;
constexpr std::size_t kBaudLine = 3;
constexpr std::size_t kRealNameLine = 6;
constexpr std::size_t kAliasLine = 7;
constexpr std::size_t kSecurityLine = 8;
constexpr std::size_t kMinutesLine = 9;
constexpr std::size_t kEmulationLine = 10;
constexpr std::size_t kNodeLine = 11;
constexpr std::size_t kLineCount = 11;

namespace emulation {
constexpr std::int32_t kAnsi = 1;
constexpr std::int32_t kAvatar = 2;
constexpr std::int32_t kRip = 3;
constexpr std::int32_t kMaxGraphics = 4;
}  // namespace emulation

// Code 4 sets both flags, 3 counts as ANSI alone, and 0 sets neither.
void TakeEmulation(DropFileCaller& caller, std::int32_t code) {
  caller.ansi = code == emulation::kAnsi || code == emulation::kRip || code == emulation::kMaxGraphics;
  caller.avatar = code == emulation::kAvatar || code == emulation::kMaxGraphics;
}

}  // namespace

Door32Parse ParseDoor32Sys(std::string_view content) {
  Door32Parse parse;
  DropFileFields fields(content);
  if (fields.size() < kLineCount) {
    parse.problem = "has " + std::to_string(fields.size()) + " lines, fewer than the " + std::to_string(kLineCount) +
                    " of the format";
    return parse;
  }
  Door32Sys& file = parse.file;
  DropFileCaller& caller = file.caller;
  file.comm_type = fields.Number(kCommTypeLine, 0, 2, "a comm type");
  file.handle = fields.Number(kHandleLine, -1, INT32_MAX, "a comm handle");
  caller.speed = static_cast<std::uint32_t>(fields.Number(kBaudLine, 0, INT32_MAX, "a speed"));
  // Larger levels are capped instead of refused: 99999 becomes 65535.
  caller.security = ClampedTo16Bits(fields.Number(kSecurityLine, 0, INT32_MAX, "a security level"));
  caller.minutes_left = ClampedTo16Bits(fields.Number(kMinutesLine, 0, INT32_MAX, "a time left"));
  TakeEmulation(caller, fields.Number(kEmulationLine, 0, 4, "an emulation"));
  // The range 1 to 255 is what keeps this cast from losing bits.
  caller.node = static_cast<std::uint8_t>(fields.Number(kNodeLine, 1, 255, "a node"));
  // One check covers all the numbers above; after a failure the converted values must not be used,
  // and callers look at problem first.
  if (!fields.problem().empty()) {
    parse.problem = fields.problem();
    return parse;
  }
  caller.real_name = std::string(fields.Text(kRealNameLine));
  caller.alias = std::string(fields.Text(kAliasLine));
  // Either name is enough: the alias stands in for a missing real name, but an empty alias stays
  // empty.
  if (caller.real_name.empty()) caller.real_name = caller.alias;
  if (caller.real_name.empty()) parse.problem = "names no caller (lines 6 and 7 are empty)";
  return parse;
}

Door32Link LinkForDoor32(int comm_type, std::int32_t handle, DescriptorKind kind, bool telnet) {
  const std::string fd = "fd:" + std::to_string(handle);
  // A bridge never sends Telnet commands, a caller's own connection may:
  // they are dropped either way, and only the setting doubles 0xFF.
  const std::string socket = (telnet ? "telnet:" : "bridge:") + fd;
  Door32Link link;
  switch (comm_type) {
    case door32_comm::kSerial:
      if (kind == DescriptorKind::kClosed)
        link.problem = "names serial handle " + std::to_string(handle) + ", which is not an open descriptor";
      link.setting = fd;
      break;
    case door32_comm::kTelnet:
      link.setting = kind == DescriptorKind::kSocket ? socket : std::string(telnet ? "telnet:stdio" : "stdio");
      break;
    default:
      // Handles 0 to 2 are the standard streams and count as local even when they are sockets.
      link.local = handle <= 2 || kind != DescriptorKind::kSocket;
      if (!link.local) link.setting = socket;
      break;
  }
  return link;
}

bool DetectDoor32Sys(DoorState& state, const std::string& path) {
  Files& files = *state.platform.files;
  if (!files.Exists(path)) return false;
  const DropFileText text = ReadDropFileText(files, path);
  // The steps below rely on RefuseDropFile not returning.
  if (!text.problem.empty()) RefuseDropFile(state, kDoor32SysName, path, text.problem);
  Door32Parse parse = ParseDoor32Sys(text.content);
  if (!parse.problem.empty()) RefuseDropFile(state, kDoor32SysName, path, parse.problem);

  // Looked up only after parsing has succeeded, since the handle comes from the file.
  const DescriptorKind kind = state.platform.descriptor_kind(parse.file.handle);
  const Door32Link link = LinkForDoor32(parse.file.comm_type, parse.file.handle, kind, SettingOn(state, "TIVA_TELNET"));
  if (!link.problem.empty()) RefuseDropFile(state, kDoor32SysName, path, link.problem);
  DropFileCaller& caller = parse.file.caller;
  caller.local = link.local;
  caller.link = link.setting;
  UseDropFileCaller(state, caller, path, kDoor32SysName);
  return true;
}

}  // namespace tiva
