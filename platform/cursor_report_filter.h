// cursor_report_filter.h — takes a terminal's cursor position reports
// (ESC [ row ; column R, ECMA-48 8.3.14) out of what it sends, so that the
// answers to a question the door asked never reach the door as keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiva {

struct CursorPosition {
  int row = 0;
  int column = 0;
};

// Bytes that may begin a report are held until the report is complete
// (then it is taken out) or cannot be one (then they are handed on as
// they came). Input may stop at any byte.
class CursorReportFilter {
 public:
  // Takes one byte; appends to `out` what is not part of a report and to
  // `reports` each report it completes.
  void Feed(std::uint8_t byte, std::string& out, std::vector<CursorPosition>& reports);

  // Hands on what is held, as it came, and starts afresh.
  void Flush(std::string& out);

 private:
  // A byte that cannot continue a report.
  void Break(std::uint8_t byte, std::string& out, std::vector<CursorPosition>& reports);

  std::string held_;
  CursorPosition position_;
  int digits_ = 0;  // in the number being read
};

}  // namespace tiva
