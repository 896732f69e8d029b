// Reads arbitrary bytes as each of the plain-text drop files of other
// BBSes (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF), and writes the time left
// back into them as DOOR.SYS. Parsing never crashes; a usable file names
// a caller on a node; what DOOR.SYS's password line holds changes nothing
// the reader says; and the written-back file differs from the read one in
// its two time lines at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbsfiles/door32_sys.h"
#include "kit/bbsfiles/door_sys.h"
#include "kit/bbsfiles/dor_info_alone.h"
#include "kit/bbsfiles/drop_file_text.h"

namespace {

constexpr std::size_t kPasswordLine = 14;
constexpr std::size_t kSecondsLine = 18;
constexpr std::size_t kMinutesLine = 19;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckCaller(const tiva::DropFileCaller& caller, const std::string& problem) {
  if (!problem.empty()) return;
  Check(!caller.real_name.empty());
  Check(caller.node >= 1);
}

bool SameCaller(const tiva::DropFileCaller& a, const tiva::DropFileCaller& b) {
  return a.real_name == b.real_name && a.alias == b.alias && a.security == b.security &&
         a.minutes_left == b.minutes_left && a.speed == b.speed && a.ansi == b.ansi && a.avatar == b.avatar &&
         a.node == b.node && a.local == b.local && a.com == b.com;
}

std::vector<std::string_view> Lines(std::string_view text) { return tiva::DropFileLines(text); }

// `content` with line `number` (from 1) holding `replacement`.
std::string WithLine(std::string_view content, std::size_t number, std::string_view replacement) {
  const std::vector<tiva::LineSpan> spans = tiva::DropFileLineSpans(content);
  if (spans.size() < number) return std::string(content);
  const tiva::LineSpan line = spans[number - 1];
  return std::string(content.substr(0, line.begin)) + std::string(replacement) + std::string(content.substr(line.end));
}

void CheckPasswordIgnored(std::string_view content, const tiva::DoorSysParse& parse) {
  const tiva::DoorSysParse other = tiva::ParseDoorSys(WithLine(content, kPasswordLine, "other"));
  Check(other.problem == parse.problem);
  Check(SameCaller(other.caller, parse.caller));
}

void CheckWriteBack(std::string_view content, std::uint16_t minutes) {
  const std::string written = tiva::DoorSysWithTimeLeft(content, minutes);
  if (written.empty()) return;
  const std::vector<std::string_view> before = Lines(content);
  const std::vector<std::string_view> after = Lines(written);
  Check(before.size() == after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i + 1 == kSecondsLine) {
      Check(after[i] == std::to_string(minutes * 60u));
    } else if (i + 1 == kMinutesLine) {
      Check(after[i] == std::to_string(minutes));
    } else {
      Check(after[i] == before[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint16_t minutes = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const std::string_view content(reinterpret_cast<const char*>(data + 2), size - 2);

  const tiva::Door32Parse door32 = tiva::ParseDoor32Sys(content);
  CheckCaller(door32.file.caller, door32.problem);
  const tiva::DoorSysParse door_sys = tiva::ParseDoorSys(content);
  CheckCaller(door_sys.caller, door_sys.problem);
  CheckPasswordIgnored(content, door_sys);
  const tiva::DorInfoParse dor_info = tiva::ParseDorInfo(content);
  CheckCaller(dor_info.caller, dor_info.problem);
  CheckWriteBack(content, minutes);
  return 0;
}
