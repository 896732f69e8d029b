// Arbitrary bytes of any length as Config.RA, Modem.RA and EXITINFO.BBS,
// each in the node's directory, the system's, or missing, with the BBS's
// RA setting in one of its forms. First the BBS is detected and the drop
// file read on their own: the drop file's image holds the file's bytes
// and nothing else. Then the whole start-up runs on the same files. The
// only ending either may take is the kit's own (exit code 0, after a
// message), every file it opened is closed again, and a start that went
// through has a configuration it understands and the caller's drop file.
// Paths from the configuration cannot reach beyond the scratch directory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/bbsfiles/bbs_detect.h"
#include "kit/bbsfiles/exit_info_file.h"
#include "kit/core/multitasker.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/run/kit_init.h"
#include "kit/run/start_door.h"
#include "kit/term/local_console.h"
#include "platform/testing/sandbox_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

// The input: an options byte, then for Config.RA, Modem.RA and
// EXITINFO.BBS in turn the file's length and the number of bytes of it
// the input carries (two bytes each, little-endian), and those bytes.
// What the input does not carry is zeros, so a real file of any length
// fits a small input.
constexpr std::size_t kPartHeader = 4;
// Two bits per file: 0 missing, 1 in the node's directory, 2 or 3 in the
// system directory.
constexpr int kConfigShift = 0;
constexpr int kModemShift = 2;
constexpr int kExitInfoShift = 4;
// Bits 6-7: RA is a DOS path, a DOS path with a trailing backslash, a
// host path, or not set.
constexpr int kVariableShift = 6;

constexpr std::string_view kNames[] = {"CONFIG.RA", "MODEM.RA", "EXITINFO.BBS"};
constexpr std::string_view kNode = "RA/NODE1";
constexpr std::string_view kSystem = "RA";
constexpr std::string_view kDorInfo = "Fuzz BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\n";

const tiva::TempDir& Drive() {
  static const tiva::TempDir dir;
  static const bool made = [] {
    dir.MakeDir(kNode);
    dir.MakeDir("DOORS/QUIBO");
    return true;
  }();
  (void)made;
  return dir;
}

struct BbsFiles {
  std::string config;
  std::string modem;
  std::string exit_info;
};

std::size_t Number(std::string_view at) {
  return static_cast<unsigned char>(at[0]) | static_cast<std::size_t>(static_cast<unsigned char>(at[1])) << 8;
}

std::string TakeFile(std::string_view& rest) {
  if (rest.size() < kPartHeader) return {};
  const std::size_t length = Number(rest);
  const std::size_t carried = std::min(Number(rest.substr(2)), rest.size() - kPartHeader);
  std::string file(rest.substr(kPartHeader, std::min(carried, length)));
  file.resize(length, '\0');
  rest.remove_prefix(kPartHeader + carried);
  return file;
}

BbsFiles Split(std::string_view rest) {
  BbsFiles files;
  files.config = TakeFile(rest);
  files.modem = TakeFile(rest);
  files.exit_info = TakeFile(rest);
  return files;
}

// Every file the start-up may open is written afresh for each input, so
// nothing of an earlier input is left where this one could find it.
void PlaceFiles(std::uint8_t options, const BbsFiles& files) {
  const tiva::TempDir& drive = Drive();
  for (const std::string_view dir : {kNode, kSystem}) {
    for (const std::string_view name : kNames) {
      (void)std::remove(drive.Path(std::string(dir) + "/" + std::string(name)).c_str());
    }
    drive.Write(std::string(dir) + "/DORINFO1.DEF", kDorInfo);
  }
  const std::string_view contents[] = {files.config, files.modem, files.exit_info};
  const int shifts[] = {kConfigShift, kModemShift, kExitInfoShift};
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    const int place = (options >> shifts[i]) & 3;
    if (place == 0) continue;
    drive.Write(std::string(place == 1 ? kNode : kSystem) + "/" + std::string(kNames[i]), contents[i]);
  }
}

// A door as the BBS starts it in the node's directory, with drive C: and
// the RA setting, seeing no file outside the scratch directory.
struct Door {
  explicit Door(std::uint8_t options) {
    const tiva::TempDir& drive = Drive();
    t.environment.Set("TIVA_DRIVE_C", drive.path());
    switch ((options >> kVariableShift) & 3) {
      case 0:
        t.environment.Set("RA", "C:\\RA");
        break;
      case 1:
        t.environment.Set("RA", "c:\\ra\\");
        break;
      case 2:
        t.environment.Set("RA", drive.Path(kSystem));
        break;
      default:
        break;
    }
    t.platform.files = &files;
    state.output.StdOut = &console;
    tiva::DetectEnvironment(state);
  }

  tiva::TestPlatform t;
  tiva::SandboxFiles files{t.environment, Drive().path(), Drive().Path(kNode), Drive().Path("DOORS/QUIBO/QUIBO")};
  tiva::HookedDoorState state{t.platform};
  tiva::LocalConsole console{state};
};

void CheckEnding(const tiva::ProgramEnd& end) {
  if (end.code != 0 || end.has_fault_location) std::abort();
}

// Detection and the drop file alone, from a fresh start.
void CheckDropFileImage(std::uint8_t options, std::string_view exit_info) {
  Door door(options);
  tiva::DoorState& state = door.state;
  tiva::KitInit(state);
  state.files.ExitInfoPath = door.files.FullPath(state.files.CurrentDir + "EXITINFO.BBS");
  try {
    tiva::DetectBbs(state);
    tiva::ReadExitInfo(state);
  } catch (const tiva::ProgramEnd& end) {
    CheckEnding(end);
    if (door.files.open_count() != 0) std::abort();
    return;
  }
  if (door.files.open_count() != 0) std::abort();
  if (!state.files.ExitInfoRead || state.files.BbsKind != tiva::bbs_kind::kRemoteAccess) std::abort();
  if (state.files.ConfigRa.ConfigVersion() < tiva::kMinConfigVersion) std::abort();
  // The bytes of the file, then what the image held before (nothing);
  // only a drop file that gives no minutes gets one.
  tiva::ExitInfoRecord expected;
  const std::string_view read = exit_info.substr(0, std::min(exit_info.size(), tiva::kExitInfoSize));
  std::ranges::copy(read, expected.Bytes().begin());
  if (expected.MinutesLeft() == 0) expected.SetMinutesLeft(1);
  if (!std::ranges::equal(expected.Bytes(), state.files.ExitInfo.Bytes())) std::abort();
}

void CheckStartUp(std::uint8_t options) {
  Door door(options);
  tiva::DoorState& state = door.state;
  try {
    tiva::KitInit(state);
    tiva::StartDoor(state);
  } catch (const tiva::ProgramEnd& end) {
    CheckEnding(end);
    if (door.files.open_count() != 0) std::abort();
    return;
  }
  if (door.files.open_count() != 0) std::abort();
  if (!state.DoorStarted || !state.files.ExitInfoRead) std::abort();
  if (state.files.ConfigRa.ConfigVersion() < tiva::kMinConfigVersion) std::abort();
  if (state.files.ExitInfo.MinutesLeft() == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  const BbsFiles files = Split(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  PlaceFiles(options, files);
  CheckDropFileImage(options, files.exit_info);
  CheckStartUp(options);
  return 0;
}
