/*
 * Runs byte strings through CursorReportFilter and compares what it passes on, the reports it
 * takes out and what a final flush gives back. The table test uses a new filter for each row, so
 * no row depends on the one before. The second test keeps one filter across a flush, to show that
 * no half-read report survives it.
 */
#include "platform/cursor_report_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tiva {
namespace {

struct Filtered {
  std::string passed;
  std::string reports;  // "row,column " each
  std::string held;     // what a flush then hands on
};

// Flushes into a string of its own, so a byte handed on late by the flush cannot pass for one
// handed on during Feed.
Filtered Filter(std::string_view bytes) {
  CursorReportFilter filter;
  Filtered result;
  std::vector<CursorPosition> reports;
  for (const char byte : bytes) filter.Feed(static_cast<std::uint8_t>(byte), result.passed, reports);
  for (const CursorPosition& p : reports)
    result.reports += std::to_string(p.row) + "," + std::to_string(p.column) + " ";
  filter.Flush(result.held);
  return result;
}

TEST(CursorReportFilter, TakesReportsOutAndHandsOnEverythingElse) {
  struct Case {
    std::string_view bytes;
    std::string_view passed;
    std::string_view reports;
    std::string_view held;
  };
  // In "\x1b[2\x1b[2;3R" the second ESC cannot continue the first sequence: "\x1b[2" is passed on,
  // and that same ESC begins the report 2,3.
  const Case cases[] = {
      {"\x1b[12;1R", "", "12,1 ", ""},
      {"\x1b[1;80R\x1b[25;1R", "", "1,80 25,1 ", ""},
      {"ab\x1b[3;4Rcd", "abcd", "3,4 ", ""},
      {"\x1b[9999;9999R", "", "9999,9999 ", ""},
      // Other sequences and lone keys go on as they came.
      {"\x1b[A", "\x1b[A", "", ""},
      {"\x1bOP", "\x1bOP", "", ""},
      {"\x1b[1;5A", "\x1b[1;5A", "", ""},
      {"\x1b[;5R", "\x1b[;5R", "", ""},
      {"\x1b[5;R", "\x1b[5;R", "", ""},
      {"\x1b[5R", "\x1b[5R", "", ""},
      {"\x1b[5;6;7R", "\x1b[5;6;7R", "", ""},
      {"\x1b[10000;1R", "\x1b[10000;1R", "", ""},
      // A key's ESC right before a report.
      {"\x1b\x1b[2;3R", "\x1b", "2,3 ", ""},
      {"\x1b[2\x1b[2;3R", "\x1b[2", "2,3 ", ""},
      // What may still become a report is held.
      {"x\x1b", "x", "", "\x1b"},
      {"\x1b[24;", "", "", "\x1b[24;"},
      {"\x1b[2;3R\x1b[2", "", "2,3 ", "\x1b[2"},
  };
  for (const Case& c : cases) {
    const Filtered got = Filter(c.bytes);
    const std::string shown = testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(c.passed, got.passed) << shown;
    EXPECT_EQ(c.reports, got.reports) << shown;
    EXPECT_EQ(c.held, got.held) << shown;
  }
}

TEST(CursorReportFilter, FlushHandsOnWhatIsHeld) {
  CursorReportFilter filter;
  std::string passed;
  std::vector<CursorPosition> reports;
  for (const char byte : std::string_view("\x1b[24;")) filter.Feed(static_cast<std::uint8_t>(byte), passed, reports);
  // Had the flush left the row 24 behind, the '1' and 'R' below would complete a report 24,1.
  filter.Flush(passed);
  EXPECT_EQ("\x1b[24;", passed);
  filter.Feed('1', passed, reports);
  filter.Feed('R', passed, reports);
  EXPECT_EQ("\x1b[24;1R", passed);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace tiva
