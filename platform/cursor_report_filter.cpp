#include "platform/cursor_report_filter.h"

#include "platform/control_chars.h"

namespace tiva {

namespace {

// Screens have far fewer than 10000 rows or columns; a longer number is
// not a report, and holding it longer would only delay the keys.
constexpr int kMaxDigits = 4;

}  // namespace

void CursorReportFilter::Feed(std::uint8_t byte, std::string& out, std::vector<CursorPosition>& reports) {
  if (held_.empty()) {
    if (byte == kEscape) {
      held_ += static_cast<char>(byte);
    } else {
      out += static_cast<char>(byte);
    }
    return;
  }
  const bool in_column = held_.find(';') != std::string::npos;
  if (held_.size() == 1) {
    if (byte != '[') return Break(byte, out, reports);
    position_ = CursorPosition{};
    digits_ = 0;
  } else if (byte >= '0' && byte <= '9') {
    if (++digits_ > kMaxDigits) return Break(byte, out, reports);
    int& number = in_column ? position_.column : position_.row;
    number = number * 10 + (byte - '0');
  } else if (byte == ';' && !in_column && digits_ > 0) {
    digits_ = 0;
  } else if (byte == 'R' && in_column && digits_ > 0) {
    reports.push_back(position_);
    held_.clear();
    return;
  } else {
    return Break(byte, out, reports);
  }
  held_ += static_cast<char>(byte);
}

void CursorReportFilter::Flush(std::string& out) {
  out += held_;
  held_.clear();
}

void CursorReportFilter::Break(std::uint8_t byte, std::string& out, std::vector<CursorPosition>& reports) {
  Flush(out);
  // The byte may itself begin a report (a key's ESC, then the answer).
  Feed(byte, out, reports);
}

}  // namespace tiva
