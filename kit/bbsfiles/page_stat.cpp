#include "kit/bbsfiles/page_stat.h"

#include <algorithm>
#include <string>

#include "kit/bbsfiles/exclusive_file.h"
#include "kit/core/program_end.h"
#include "kit/util/dos_text_reader.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

constexpr std::string_view kPageStatName = "PageStat.RA";
// The BBS may read the file while we do, but nobody may change it meanwhile.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

std::string PageStatPath(const DoorState& state) { return state.files.SystemDir + std::string(kPageStatName); }

// Texts compared byte by byte as unsigned characters: code page 437 bytes
// above 127 must sort after the ASCII ones, as they did on the BBS.
int CompareBytes(std::string_view a, std::string_view b) {
  const auto less = [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less)) return -1;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less)) return 1;
  return 0;
}

Text<> TwoDigits(int value) { return PadLeft(NumberToText(value), 2, '0'); }

}  // namespace

std::uint8_t ReadPageStat(DoorState& state) {
  const std::string path = PageStatPath(state);
  DosTextReader reader(*state.platform.files);
  if (!reader.Open(path, kReadMode).ok()) return page_stat::kPagingHours;
  Text<> line;
  if (const IoResult read = reader.ReadLine(line); !read.ok()) RunError(read.error, path);
  if (const IoResult closed = reader.Close(); !closed.ok()) RunError(closed.error, path);

  // Leading spaces are allowed; anything else around the number is not.
  std::string_view number = line.view();
  number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
  std::int32_t value = 0;
  if (!ParseInteger(number, value)) return page_stat::kPagingHours;
  return static_cast<std::uint8_t>(value);
}

void WritePageStat(DoorState& state, std::uint8_t value) {
  const std::string line = NumberToText(value).str() + "\r\n";
  const std::string path = PageStatPath(state);
  if (const IoResult written = ReplaceFileExclusively(state, path, line); !written.ok()) {
    RunError(written.error, path);
  }
}

bool WithinPagingHours(std::string_view start, std::string_view end, std::string_view now) {
  if (CompareBytes(start, end) < 0) return CompareBytes(now, start) > 0 && CompareBytes(now, end) < 0;
  return CompareBytes(now, start) > 0 || CompareBytes(now, end) < 0;
}

bool PagingAllowed(DoorState& state) {
  // One reading of the clock for both the day and the time, so that a call
  // at midnight does not take one day's hours with the other day's time.
  const DateTime now = state.platform.clock->Now();
  const std::uint8_t stat = ReadPageStat(state);
  if (stat == page_stat::kOff) return false;
  if (stat == page_stat::kOn) return true;
  Text<> time = TwoDigits(now.hour);
  time += ':';
  time += TwoDigits(now.minute).view();
  const auto day = static_cast<std::size_t>(now.day_of_week);
  return WithinPagingHours(state.files.ConfigRa.PagingStart(day), state.files.ConfigRa.PagingEnd(day), time);
}

}  // namespace tiva
