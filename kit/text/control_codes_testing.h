// control_codes_testing.h — a started remote door for the tests of the
// control codes: the sample system's drop file and Config.RA, standard
// output through the door device with the expander installed, and a
// scratch directory that is the BBS's info, system and node directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/std_output.h"
#include "kit/run/kit_hooks.h"
#include "kit/term/door_device_testing.h"
#include "kit/text/control_codes.h"
#include "platform/testing/temp_dir.h"
#include "tools/sample_system.h"

namespace tiva {

// Sunday 15 March 2026, 14:05:09.
inline constexpr DateTime kCodesTestNow{2026, 3, 15, 0, 14, 5, 9, 0};

enum class CodesTerminal : std::uint8_t { kPlain, kAnsi, kAvatar };

struct CodesDoor : DeviceDoor {
  explicit CodesDoor(const SampleSystemOptions& options = SampleSystemOptions{}) {
    state.files.ExitInfo = SampleExitInfo(options);
    state.files.ExitInfo.SetStatusPage(10);  // all 25 rows are the door's
    state.files.ConfigRa = SampleConfigRa(options);
    state.files.ConfigRa.SetInfoFilesDir(dir.path());
    state.files.CurrentDir = dir.Path("NODE3") + "/";
    state.files.SystemDir = dir.path() + "/";
    state.files.ProgramDir = dir.path() + "/";
    state.NodeNumber = 3;
    state.files.ExitInfo.SetMinutesLeft(1000);
    t.clock.Set(kCodesTestNow);
    // As on the host: every wait sleeps until the next tick on the fake clock.
    state.MultitaskerPresent = true;
    dir.MakeDir("NODE3");
    InstallCodeExpander(state);
  }

  void SetTerminal(CodesTerminal terminal) {
    state.output.AnsiOn = terminal == CodesTerminal::kAnsi;
    state.output.AvatarOn = terminal == CodesTerminal::kAvatar;
  }

  // One write statement, or one statement per byte.
  void Feed(std::string_view text, bool byte_by_byte = false) {
    if (!byte_by_byte) {
      Write(state, text);
      return;
    }
    for (const char c : text) Write(state, std::string_view(&c, 1));
  }

  // Row `row` (1-based) of the local screen, cut to its first `width` cells.
  std::string RowStart(int row, std::size_t width) const { return Row(row).substr(0, width); }

  TempDir dir;
};

}  // namespace tiva
