#include "kit/bbsfiles/dor_info_alone.h"

#include <optional>
#include <vector>

#include "kit/bbsfiles/dor_info.h"
#include "kit/bbsfiles/drop_file_text.h"
#include "kit/util/path_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Line numbers, from 1.
constexpr std::size_t kPortLine = 4;
constexpr std::size_t kSpeedLine = 5;
constexpr std::size_t kFirstNameLine = 7;
constexpr std::size_t kLastNameLine = 8;
constexpr std::size_t kGraphicsLine = 10;
constexpr std::size_t kSecurityLine = 11;
constexpr std::size_t kMinutesLine = 12;
constexpr std::size_t kLineCount = 12;

constexpr std::string_view kNamePrefix = "DORINFO";
constexpr std::string_view kNameSuffix = ".DEF";

// Line 10 as the BBSes that write DORINFOn.DEF alone mean it, and the door
// games written for them read it: 0 plain, 1 high-bit characters, 2 ANSI
// colour (3, RIP, brings ANSI with it). None of them means AVATAR; the sysop
// asks for it with TIVA_EMULATION.
namespace graphics {
constexpr std::int32_t kPlain = 0;
constexpr std::int32_t kRip = 3;
}  // namespace graphics

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "COM2" and anything after it (the port as DorInfoPortOf takes it); a
// line that does not begin so names no port.
std::optional<std::uint8_t> PortOf(std::string_view line) {
  const Text<> upper = UpCaseText(line);
  // The digit test matters because DorInfoPortOf subtracts '0' from whatever stands there: "COMA"
  // would become port 17. One digit is used, so "COM12" gives 1.
  if (!upper.view().starts_with("COM") || upper.size() < 4 || !IsDigit(upper.view()[3])) return std::nullopt;
  return DorInfoPortOf(line);
}

// "38400 BAUD,N,8,1": the number in front.
std::optional<std::uint32_t> SpeedOf(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && IsDigit(line[digits])) ++digits;
  std::int32_t value = 0;
  // "fast" has no leading digits and gives no speed, while "0 BAUD" gives 0, which is a valid
  // speed.
  if (digits == 0 || !ParseInteger(line.substr(0, digits), value)) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool IsDorInfoName(std::string_view upper) {
  // The name must be longer than the 11 characters of prefix and suffix together, so "DORINFO.DEF"
  // does not match. What stands between them is not checked here; "DORINFOA.DEF" passes. The
  // caller must pass upper case.
  return upper.size() > kNamePrefix.size() + kNameSuffix.size() && upper.starts_with(kNamePrefix) &&
         upper.ends_with(kNameSuffix);
}

}  // namespace

std::vector<std::string> DorInfoAloneCandidates(const DoorState& state) {
  const std::string& named = state.files.DropFilePath;
  if (!named.empty() && IsDorInfoName(UpperFileName(named))) return {named};
  std::vector<std::string> candidates;
  if (const std::uint8_t node = state.files.CommandLineNode; node > 1)
    candidates.push_back(state.files.CurrentDir + "DORINFO" + std::to_string(node) + ".DEF");
  candidates.push_back(state.files.CurrentDir + "DORINFO1.DEF");
  return candidates;
}

DorInfoParse ParseDorInfo(std::string_view content) {
  DorInfoParse parse;
  DropFileFields fields(content);
  if (fields.size() < kLineCount) {
    parse.problem = "has " + std::to_string(fields.size()) + " lines, fewer than the " + std::to_string(kLineCount) +
                    " of the format";
    return parse;
  }
  DropFileCaller& caller = parse.caller;
  const std::optional<std::uint8_t> port = PortOf(fields.Text(kPortLine));
  const std::optional<std::uint32_t> speed = SpeedOf(fields.Text(kSpeedLine));
  if (!port) parse.problem = "has port line 4 that is not COMn (COM0 for a local caller)";
  if (port && !speed) parse.problem = "has speed line 5 that does not begin with a number";
  if (!parse.problem.empty()) return parse;
  caller.local = *port == 0;
  caller.com = *port;
  caller.speed = *speed;
  const std::int32_t shown = fields.Number(kGraphicsLine, 0, graphics::kRip, "a graphics");
  caller.ansi = shown != graphics::kPlain;
  caller.avatar = false;
  caller.security = ClampedTo16Bits(fields.Number(kSecurityLine, 0, INT32_MAX, "a security level"));
  caller.minutes_left = ClampedTo16Bits(fields.Number(kMinutesLine, 0, INT32_MAX, "a time left"));
  if (!fields.problem().empty()) {
    parse.problem = fields.problem();
    return parse;
  }
  const std::string first(fields.Text(kFirstNameLine));
  const std::string last(fields.Text(kLastNameLine));
  caller.real_name = first.empty() || last.empty() ? first + last : first + " " + last;
  if (caller.real_name.empty()) parse.problem = "names no caller (lines 7 and 8 are empty)";
  return parse;
}

std::uint8_t DorInfoNodeOf(std::string_view file_name) {
  const std::string upper = UpperFileName(file_name);
  if (!IsDorInfoName(upper)) return 0;
  // For "DORINFO12.DEF" this is 13 - 7 - 4 = 2 characters from position 7, "12". IsDorInfoName has
  // made sure that at least one is there.
  const std::string_view number =
      std::string_view(upper).substr(kNamePrefix.size(), upper.size() - kNamePrefix.size() - kNameSuffix.size());
  std::int32_t value = 0;
  for (const char c : number)
    if (!IsDigit(c)) return 0;
  // 0 doubles as "no node", so DORINFO0.DEF and numbers above 255 end up the same as a name
  // without a number.
  if (!ParseInteger(number, value) || value < 1 || value > 255) return 0;
  return static_cast<std::uint8_t>(value);
}

bool DetectDorInfoAlone(DoorState& state) {
  Files& files = *state.platform.files;
  for (const std::string& path : DorInfoAloneCandidates(state)) {
    if (!files.Exists(path)) continue;
    // Beside EXITINFO.BBS it is RemoteAccess's own, which needs Config.RA.
    if (files.Exists(DirectoryOf(files.FullPath(path)) + "EXITINFO.BBS")) return false;
    const std::string name = UpperFileName(path);
    const DropFileText text = ReadDropFileText(files, path);
    if (!text.problem.empty()) RefuseDropFile(state, name, path, text.problem);
    DorInfoParse parse = ParseDorInfo(text.content);
    if (!parse.problem.empty()) RefuseDropFile(state, name, path, parse.problem);
    if (const std::uint8_t node = DorInfoNodeOf(name); node != 0) parse.caller.node = node;
    UseDropFileCaller(state, parse.caller, path, name);
    return true;
  }
  return false;
}

}  // namespace tiva
