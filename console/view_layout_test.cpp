/*
 * Checks LayOut against a table of terminal sizes, then against rules that hold for every size
 * from 1x1 to 100x40, and last checks the text of InfoLine. Describe turns a layout into a short
 * string so that a table row can state the expected rows compactly. The sweep works on the rows
 * themselves, so it does not depend on that string.
 */
#include "console/view_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

namespace tiva::console {
namespace {

// The rows from the top as "0-22,i,23,24": screen rows, runs joined, and
// the info line as i.
std::string Describe(const ViewLayout& layout) {
  // Rows 0 to 16, the info line, 23 and 24 come out as "0-16,i,23-24"; a run of one row is written
  // as a single number, as in "24".
  std::string out;
  int run_start = -1;
  int run_end = -1;
  // A negative run_start means no run is open, so calling this twice in a row adds nothing.
  auto close_run = [&] {
    if (run_start < 0) return;
    if (!out.empty()) out += ',';
    out += std::to_string(run_start);
    if (run_end > run_start) out += '-' + std::to_string(run_end);
    run_start = -1;
  };
  for (const TerminalRow& row : layout.rows) {
    if (row.kind == RowKind::kInfo) {
      close_run();
      out += out.empty() ? "i" : ",i";
    } else if (run_start >= 0 && row.screen_row == run_end + 1) {
      run_end = row.screen_row;
    } else {
      close_run();
      run_start = run_end = row.screen_row;
    }
  }
  // A layout that ends in screen rows leaves its last run open.
  close_run();
  return out;
}

struct Case {
  int columns, rows;
  std::string rows_shown;
  int columns_shown;
  bool clipped;
};

TEST(ViewLayoutTest, RowsAndColumnsForEachTerminalSize) {
  // At 60x20, two rows go to the status line and one to the info line, which leaves 17 top rows, 0
  // to 16. At 80x25 nothing is clipped, so the 23 top rows and the two status rows join into
  // "0-24".
  const Case cases[] = {
      {80, 25, "0-24", 80, false},
      {80, 26, "0-24,i", 80, false},
      {132, 50, "0-24,i", 80, false},
      {80, 24, "0-20,i,23-24", 80, true},
      {60, 20, "0-16,i,23-24", 60, true},
      {60, 25, "0-21,i,23-24", 60, true},
      {60, 30, "0-24,i", 60, true},
      {80, 4, "0,i,23-24", 80, true},
      {80, 3, "i,23-24", 80, true},
      {80, 2, "23-24", 80, true},
      {80, 1, "24", 80, true},
      {1, 1, "24", 1, true},
      {0, 0, "0-24", 80, false},
  };
  for (const Case& c : cases) {
    const ViewLayout layout = LayOut(c.columns, c.rows);
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    EXPECT_EQ(c.rows_shown, Describe(layout)) << size;
    EXPECT_EQ(c.columns_shown, layout.columns) << size;
    EXPECT_EQ(c.clipped, layout.clipped) << size;
  }
}

// For every size: the layout fills the terminal (up to the info line below
// a whole screen), keeps the status rows at its bottom and shows screen
// rows top to bottom, each once.
TEST(ViewLayoutTest, EverySizeKeepsTheStatusRowsAtTheBottom) {
  for (int rows = 1; rows <= 40; ++rows) {
    for (int columns = 1; columns <= 100; ++columns) {
      const ViewLayout layout = LayOut(columns, rows);
      const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
      // Up to 25 rows the terminal is filled exactly; from 26 on the count stays at 26, the whole
      // screen and the info line.
      ASSERT_EQ(static_cast<std::size_t>(std::min(rows, kScreenRows + 1)), layout.rows.size()) << size;
      int infos = 0;
      int last_screen_row = -1;
      for (const TerminalRow& row : layout.rows) {
        if (row.kind == RowKind::kInfo) {
          ++infos;
          continue;
        }
        EXPECT_GT(row.screen_row, last_screen_row) << size;
        last_screen_row = row.screen_row;
      }
      EXPECT_LE(infos, 1) << size;
      // Even a terminal of one row shows screen row 24.
      EXPECT_EQ(kScreenRows - 1, last_screen_row) << size;
      // A single row has no place for the upper status row, and above 25 rows the info line takes
      // the last place, which shifts this index.
      if (rows >= 2 && rows <= kScreenRows) {
        EXPECT_EQ((TerminalRow{RowKind::kScreen, kScreenRows - 2}), layout.rows[rows - 2]) << size;
      }
      EXPECT_EQ(columns < kScreenColumns || rows < kScreenRows, layout.clipped) << size;
      EXPECT_EQ(std::min(columns, kScreenColumns), layout.columns) << size;
    }
  }
}

TEST(ViewLayoutTest, InfoLineNamesTheDetachKeyAndAClippedSize) {
  const std::string whole = InfoLine(LayOut(80, 26), 80, 26);
  EXPECT_NE(std::string::npos, whole.find("Ctrl-] detaches")) << whole;
  EXPECT_EQ(std::string::npos, whole.find("clipped")) << whole;
  const std::string clipped = InfoLine(LayOut(60, 20), 60, 20);
  EXPECT_NE(std::string::npos, clipped.find("clipped to 60x20")) << clipped;
  EXPECT_EQ(0u, clipped.find("Ctrl-] detaches")) << clipped;
  // The clipped text is 47 characters here, so a 60-column terminal shows it uncut.
  EXPECT_LE(clipped.size(), 60u) << clipped;
}

}  // namespace
}  // namespace tiva::console
