// Reads arbitrary bytes as DorInfo1.Def, in the node's or the system's
// directory, with whole reads and with reads of a few bytes, then opens
// the caller's link the way the start-up does. Reading never ends the
// program, a file in the directory the configuration does not point at is
// not read, how the disk hands out the bytes changes nothing, and the
// link asked for is the port the file names, counted from COM1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/bbsfiles/dor_info.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "kit/term/link.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr std::uint8_t kMultiNode = 0x01;
constexpr std::uint8_t kInNodeDirectory = 0x02;
constexpr std::uint8_t kLowerCaseName = 0x04;
constexpr std::uint8_t kRemoteCaller = 0x08;
// A port no file line gives before the file is read: whatever is read
// replaces it, a file that is not read leaves it.
constexpr std::uint8_t kUnread = 0x77;

const tiva::TempDir& Dirs() {
  static const tiva::TempDir dir;
  static const bool made = [] {
    dir.MakeDir("NODE1");
    dir.MakeDir("RA");
    return true;
  }();
  (void)made;
  return dir;
}

// The file in one directory, under one spelling; no other copy is left
// from an earlier run.
void PlaceFile(std::uint8_t options, std::string_view contents) {
  const tiva::TempDir& dir = Dirs();
  for (const char* stale : {"NODE1/DORINFO1.DEF", "NODE1/dorinfo1.def", "RA/DORINFO1.DEF", "RA/dorinfo1.def"}) {
    (void)std::remove(dir.Path(stale).c_str());
  }
  const std::string name = (options & kLowerCaseName) != 0 ? "dorinfo1.def" : "DORINFO1.DEF";
  dir.Write(((options & kInNodeDirectory) != 0 ? "NODE1/" : "RA/") + name, contents);
}

std::uint8_t ReadPort(std::uint8_t options, std::size_t piece) {
  tiva::TestPlatform t;
  tiva::FaultyFiles files(t.files);
  files.max_read = piece;
  t.platform.files = &files;
  tiva::HookedDoorState state(t.platform);
  state.files.CurrentDir = Dirs().Path("NODE1") + "\\";
  state.files.SystemDir = Dirs().Path("RA") + "\\";
  state.files.ConfigRa.SetMultiNode((options & kMultiNode) != 0 ? 1 : 0);
  state.files.DorInfoPort = kUnread;
  try {
    tiva::ReadDorInfo(state);
  } catch (const tiva::ProgramEnd&) {
    std::abort();  // a file that opened reads to its end without an error
  }
  if (files.closes > 1) std::abort();
  return state.files.DorInfoPort;
}

// The link a remote caller gets on that port.
void CheckLink(std::uint8_t port) {
  tiva::TestPlatform t;
  tiva::HookedDoorState state(t.platform);
  state.files.DorInfoPort = port;
  state.files.ExitInfo.SetUserName("Fuzz Caller");
  state.files.ExitInfo.SetSpeed(38400);
  try {
    tiva::StartLink(state);
  } catch (const tiva::ProgramEnd&) {
    std::abort();  // every port number opens the test link
  }
  if (t.opened_ports.size() != 1 || t.opened_ports[0] != static_cast<std::uint16_t>(port - 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  const std::size_t piece = options >> 4;
  PlaceFile(options, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  const std::uint8_t port = ReadPort(options, 0);
  const bool looked_there = ((options & kMultiNode) != 0) == ((options & kInNodeDirectory) != 0);
  if (!looked_there && port != kUnread) std::abort();
  if (ReadPort(options, piece) != port) std::abort();
  if ((options & kRemoteCaller) != 0 && port != kUnread) CheckLink(port);
  return 0;
}
