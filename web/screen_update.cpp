#include "web/screen_update.h"

#include <nlohmann/json.hpp>

#include "platform/cp437.h"

namespace tiva::web {

namespace {

constexpr int kCells = kScreenColumns * kScreenRows;
// Unchanged cells this close together are sent along: a run costs more
// than a few cells.
constexpr int kJoinGap = 4;

bool Differs(const board::ScreenCells* shown, const board::ScreenCells& now, int cell) {
  if (shown == nullptr) return true;
  const auto at = static_cast<std::size_t>(cell) * 2;
  return (*shown)[at] != now[at] || (*shown)[at + 1] != now[at + 1];
}

nlohmann::json Run(const board::ScreenCells& now, int first, int end) {
  std::string text;
  nlohmann::json attrs = nlohmann::json::array();
  for (int cell = first; cell < end; ++cell) {
    const auto at = static_cast<std::size_t>(cell) * 2;
    AppendUtf8(text, now[at]);
    attrs.push_back(now[at + 1]);
  }
  return nlohmann::json::array({first, text, attrs});
}

}  // namespace

std::string ScreenUpdate(int node, const board::ScreenCells* shown, const board::ScreenCells& now) {
  nlohmann::json runs = nlohmann::json::array();
  int cell = 0;
  while (cell < kCells) {
    if (!Differs(shown, now, cell)) {
      ++cell;
      continue;
    }
    const int first = cell;
    int end = cell + 1;
    // Runs stay within a row, so that a run's text is one line's part.
    const int row_end = (first / kScreenColumns + 1) * kScreenColumns;
    for (int next = end; next < row_end && next < end + kJoinGap; ++next) {
      if (Differs(shown, now, next)) end = next + 1;
    }
    runs.push_back(Run(now, first, end));
    cell = end;
  }
  if (runs.empty()) return {};
  nlohmann::json update = {{"type", "screen"}, {"node", node}, {"runs", std::move(runs)}};
  return update.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tiva::web
