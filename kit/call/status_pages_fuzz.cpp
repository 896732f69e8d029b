// Formats every status-line page from an arbitrary EXITINFO.BBS image
// (with Modem.RA's speed-suffix field, the language's name, the node and
// the date from the input), then draws the page the drop file names and
// every page in turn as the page keys do. Only pages 1 to 5 and 7 to 10
// have texts, formatting leaves the drop file as it was, and a drawn page
// shows exactly its two texts on the bottom rows with the cursor above.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "kit/call/status_line.h"
#include "kit/call/status_pages.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr std::size_t kHeader = 4;  // options, node, day, hour
constexpr std::uint8_t kAnsi = 0x01;
constexpr std::uint8_t kAvatar = 0x02;
// Bits 2-3: the system directory, with PageStat.RA missing, off, on or
// paging hours.
constexpr std::uint8_t kPageStatShift = 2;
constexpr std::string_view kPageStatDirs[] = {"NONE", "OFF", "ON", "HOURS"};

const tiva::TempDir& Systems() {
  static const tiva::TempDir dir;
  static const bool made = [] {
    dir.MakeDir("NONE");
    dir.Write("OFF/PageStat.RA", "2\r\n");
    dir.Write("ON/PageStat.RA", "3\r\n");
    dir.Write("HOURS/PageStat.RA", "1\r\n");
    return true;
  }();
  (void)made;
  return dir;
}

bool HasPage(int page) { return (page >= 1 && page <= 5) || (page >= 7 && page <= 10); }

std::string Row(const tiva::Screen& screen, int row) {
  std::string text;
  for (int c = 0; c < tiva::kScreenColumns; ++c) text += static_cast<char>(screen.CharAt(c, row));
  return text;
}

std::string Padded(std::string_view line) {
  std::string row(line);
  row.resize(tiva::kScreenColumns, ' ');
  return row;
}

void CheckFormatting(tiva::DoorState& state) {
  const tiva::ExitInfoRecord before = state.files.ExitInfo;
  for (int page = 0; page <= 255; ++page) {
    const std::optional<tiva::StatusLines> lines = tiva::StatusPageText(state, static_cast<std::uint8_t>(page));
    if (lines.has_value() != HasPage(page)) std::abort();
  }
  if (!std::ranges::equal(state.files.ExitInfo.Bytes(), before.Bytes())) std::abort();
}

void CheckDrawn(tiva::DoorState& state, tiva::TestPlatform& t, std::uint8_t page) {
  const std::optional<tiva::StatusLines> lines = tiva::StatusPageText(state, page);
  tiva::ShowStatusPage(state, static_cast<std::uint8_t>(page + tiva::kForceRedraw));
  if (state.files.ExitInfo.StatusPage() != page) std::abort();
  const tiva::TextWindow window = t.screen.Window();
  const int bottom = page == tiva::kStatusLineOff ? tiva::kScreenRows : tiva::kWindowBottomWithStatus;
  if (window != tiva::TextWindow{1, 1, tiva::kScreenColumns, bottom}) std::abort();
  if (t.screen.CursorRow() + 1 > bottom) std::abort();
  if (page == tiva::kStatusLineOff) return;
  std::string line2 = Padded(lines->line2.view());
  if (page == 1 && state.files.ExitInfo.WantsChat() != 0) {
    line2.replace(tiva::kWantsChatColumn, tiva::kWantsChatLabel.size(), tiva::kWantsChatLabel);
  }
  if (Row(t.screen, tiva::kStatusRow1) != Padded(lines->line1.view())) std::abort();
  if (Row(t.screen, tiva::kStatusRow2) != line2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const std::string_view image = rest.substr(0, tiva::kExitInfoSize);
  rest.remove_prefix(image.size());
  // A count byte, then that many bytes of the speed-suffix field.
  std::string_view suffix;
  if (!rest.empty()) {
    suffix = rest.substr(1, static_cast<unsigned char>(rest[0]));
    rest.remove_prefix(1 + suffix.size());
  }
  const std::string_view language = rest;

  tiva::TestPlatform t;
  tiva::DateTime now;
  now.year = 2026;
  now.month = 1 + data[2] % 12;
  now.day = 1 + data[2] / 12 % 28;
  now.day_of_week = data[2] % 7;
  now.hour = data[3] % 24;
  now.minute = data[3] / 24 % 60;
  t.clock.Set(now);
  tiva::HookedDoorState state(t.platform);
  const std::string_view system = kPageStatDirs[(options >> kPageStatShift) & 3];
  state.files.SystemDir = Systems().Path(system) + "/";
  state.NodeNumber = data[1];
  state.output.AnsiOn = (options & kAnsi) != 0;
  state.output.AvatarOn = (options & kAvatar) != 0;
  std::ranges::copy(image, state.files.ExitInfo.Bytes().begin());
  std::ranges::copy(suffix, state.files.ModemRa.Bytes().begin() + tiva::modem_ra_field::kSpeedSuffix.offset);
  state.text.Language.LanguageInfo.SetName(language);
  state.files.ConfigRa.SetStatusBack(3);
  state.call.DoorInfoLine1 = "Fuzz door";
  state.call.HelpLine1 = "Fuzz help";

  CheckFormatting(state);
  tiva::RedrawStatusPage(state);
  for (std::uint8_t page = 1; page <= tiva::kStatusLineOff; ++page) {
    if (HasPage(page)) CheckDrawn(state, t, page);
  }
  return 0;
}
