// status_line_testing.h — a door with a sample caller for the status-line
// tests, and helpers that read the two status rows back from the screen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kit/core/door_state.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/screen.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"
#include "tools/sample_system.h"

namespace tiva {

// The sample system's status colours (black on cyan) and its blinking
// wants-chat colours (white on red).
inline constexpr std::uint8_t kSampleStatusAttr = 0x30;
inline constexpr std::uint8_t kSampleChatAttr = 0xCF;

// A text placed at a 0-based column of an 80-column row.
struct Placed {
  int column;
  std::string_view text;
};

// An 80-column row of spaces with `items` written over it (cut at the edge).
inline std::string Layout(std::initializer_list<Placed> items) {
  std::string row(kScreenColumns, ' ');
  for (const Placed& item : items) {
    const std::string_view text = item.text.substr(0, static_cast<std::size_t>(kScreenColumns - item.column));
    row.replace(static_cast<std::size_t>(item.column), text.size(), text);
  }
  return row;
}

// A remote caller at 38400 bps with ANSI on node 1, paging switched on,
// Monday 16 March 2026 at 14:05. The page shown is 1.
struct StatusDoor {
  StatusDoor() {
    SampleSystemOptions options;
    options.remote = true;
    state.files.ExitInfo = SampleExitInfo(options);
    state.files.ConfigRa = SampleConfigRa(options);
    state.files.ModemRa = SampleModemRa(options);
    state.files.ExitInfo.SetStatusPage(1);
    state.NodeNumber = 1;
    state.output.AnsiOn = true;
    state.files.SystemDir = dir.path() + "/";
    dir.Write("PageStat.RA", "3\r\n");
    DateTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 16;
    now.day_of_week = 1;
    now.hour = 14;
    now.minute = 5;
    test.clock.Set(now);
  }

  // The characters of a 0-based screen row.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < kScreenColumns; ++c) text += static_cast<char>(test.screen.CharAt(c, row));
    return text;
  }
  // The attributes of a 0-based screen row, one byte per cell.
  std::string Attrs(int row) const {
    std::string attrs;
    for (int c = 0; c < kScreenColumns; ++c) attrs += static_cast<char>(test.screen.AttrAt(c, row));
    return attrs;
  }

  TestPlatform test;
  HookedDoorState state{test.platform};
  TempDir dir;
};

}  // namespace tiva
