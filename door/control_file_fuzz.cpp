// Reads arbitrary bytes as quibo.ctl. Whatever the file holds, reading
// ends, either with the lists read or with run-time error 106 for a
// number that is not one; a list never holds more than 50 messages, and
// only an odd count is noted for the sysop, once per list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "door/control_file.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr std::string_view kNoticeStart = "quibo.ctl: the ";

void CheckList(const quibo::MessageList& list) {
  if (list.count < 0 || list.count > quibo::kListCapacity) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tiva::TempDir dir;
  dir.Write("quibo.ctl", std::string_view(reinterpret_cast<const char*>(data), size));

  tiva::TestPlatform t;
  tiva::HookedDoorState state(t.platform);
  state.files.DefaultLogFile = dir.Path("FUZZ.LOG");
  try {
    const quibo::ControlFile ctl = quibo::ReadControlFile(state, dir.Path("QUIBO.CTL"));
    CheckList(ctl.first);
    CheckList(ctl.second);
  } catch (const tiva::ProgramEnd& end) {
    if (end.code != tiva::dos_error::kInvalidNumericFormat || !end.has_fault_location) std::abort();
  }
  if (state.HostNotices.size() > 2) std::abort();
  for (const std::string& notice : state.HostNotices) {
    if (!notice.starts_with(kNoticeStart)) std::abort();
  }
  (void)t.files.Delete(dir.Path("FUZZ.LOG"));
  return 0;
}
