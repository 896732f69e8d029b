// Reads arbitrary bytes as PageStat.RA (or finds none) and decides whether
// the caller may page, with Config.RA's tables of paging hours taken from
// the input and the clock at a time of the week the input chooses.
// Reading never ends the program and gives the same value however the
// disk hands out the bytes; the switch values decide alone; for paging
// hours, a time that is neither end lies inside exactly one of "start to
// end" and "end to start"; and a value written is read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/bbsfiles/page_stat.h"
#include "kit/core/program_end.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace {

constexpr std::size_t kHeader = 4;  // day and reads, hour, minute, value to write
constexpr std::size_t kTableBytes = tiva::config_ra_field::kPagingStart.size;
constexpr std::uint8_t kNoFile = 0x80;

struct Input {
  std::uint8_t options = 0;
  tiva::DateTime now;
  std::uint8_t written = 0;
  std::string_view start_table;
  std::string_view end_table;
  std::string_view page_stat;
};

Input Parse(const std::uint8_t* data, std::size_t size) {
  Input in;
  in.options = data[0];
  in.now.year = 2026;
  in.now.month = 3;
  in.now.day = 15 + (data[0] & 7) % 7;
  in.now.day_of_week = (data[0] & 7) % 7;  // 15 March 2026 is a Sunday
  in.now.hour = data[1] % 24;
  in.now.minute = data[2] % 60;
  in.written = data[3];
  std::string_view rest(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  in.start_table = rest.substr(0, kTableBytes);
  rest.remove_prefix(in.start_table.size());
  in.end_table = rest.substr(0, kTableBytes);
  rest.remove_prefix(in.end_table.size());
  in.page_stat = rest;
  return in;
}

void SetTable(tiva::ConfigRaRecord& config, tiva::FieldSpan table, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), config.Bytes().begin() + static_cast<std::ptrdiff_t>(table.offset));
}

struct PageDoor {
  explicit PageDoor(const tiva::TempDir& dir) {
    state.files.SystemDir = dir.path() + "/";
    t.platform.files = &files;
  }
  tiva::TestPlatform t;
  tiva::FaultyFiles files{t.files};
  tiva::HookedDoorState state{t.platform};
};

std::uint8_t Read(PageDoor& door) {
  try {
    return tiva::ReadPageStat(door.state);
  } catch (const tiva::ProgramEnd&) {
    std::abort();  // a file that opened reads to its end without an error
  }
}

bool Allowed(PageDoor& door, std::string_view start_table, std::string_view end_table) {
  door.state.files.ConfigRa.Clear();
  SetTable(door.state.files.ConfigRa, tiva::config_ra_field::kPagingStart, start_table);
  SetTable(door.state.files.ConfigRa, tiva::config_ra_field::kPagingEnd, end_table);
  try {
    return tiva::PagingAllowed(door.state);
  } catch (const tiva::ProgramEnd&) {
    std::abort();
  }
}

void CheckDecision(PageDoor& door, const Input& in, std::uint8_t stat) {
  const bool allowed = Allowed(door, in.start_table, in.end_table);
  if (stat == tiva::page_stat::kOff || stat == tiva::page_stat::kOn) {
    if (allowed != (stat == tiva::page_stat::kOn)) std::abort();
    return;
  }
  const auto day = static_cast<std::size_t>(in.now.day_of_week);
  const tiva::Text<> start = door.state.files.ConfigRa.PagingStart(day);
  const tiva::Text<> end = door.state.files.ConfigRa.PagingEnd(day);
  char now[8];
  std::snprintf(now, sizeof now, "%02d:%02d", in.now.hour, in.now.minute);
  if (start.view() == end.view() || start.view() == now || end.view() == now) return;
  if (Allowed(door, in.end_table, in.start_table) == allowed) std::abort();
}

void CheckWrittenIsRead(PageDoor& door, const tiva::TempDir& dir, std::uint8_t value) {
  // A new file rather than the old one emptied: emptying a file that holds
  // data makes some file systems wait for the disk.
  (void)std::remove(dir.Path("PageStat.RA").c_str());
  try {
    tiva::WritePageStat(door.state, value);
  } catch (const tiva::ProgramEnd&) {
    std::abort();
  }
  if (Read(door) != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  static const tiva::TempDir dir;
  const Input in = Parse(data, size);
  if ((in.options & kNoFile) != 0) {
    (void)std::remove(dir.Path("PageStat.RA").c_str());
  } else {
    dir.Write("PageStat.RA", in.page_stat);
  }

  PageDoor door(dir);
  door.t.clock.Set(in.now);
  const std::uint8_t stat = Read(door);
  if ((in.options & kNoFile) != 0 && stat != tiva::page_stat::kPagingHours) std::abort();
  door.files.max_read = 1 + ((in.options >> 3) & 7);
  if (Read(door) != stat) std::abort();
  door.files.max_read = 0;

  CheckDecision(door, in, stat);
  CheckWrittenIsRead(door, dir, in.written);
  return 0;
}
