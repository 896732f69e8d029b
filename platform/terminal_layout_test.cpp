/*
 * Pins down the notice's exact text and the cells a clipped layout shows. The notice counts rows
 * and columns from 1, the layout from 0, so hidden rows 19-23 in one are rows 18-22 in the other.
 */
#include "platform/terminal_layout.h"

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(TerminalLayoutTest, NoticeSaysWhatIsNotShown) {
  struct Case {
    TerminalSize size;
    const char* notice;  // null: none
  };
  // The last case has room for only one kept row, so rows 1-24 are hidden and row 25 is shown. At
  // 79x30 the height is enough and only a column is named.
  const Case cases[] = {
      {{80, 25}, nullptr},
      {{132, 50}, nullptr},
      {{0, 0}, nullptr},  // not known: no notice, the whole screen is drawn
      {{80, 24},
       "the sysop's terminal is 80x24 and the local screen needs 80x25: shown clipped, without row 23, "
       "the status line kept on the bottom rows"},
      {{60, 20},
       "the sysop's terminal is 60x20 and the local screen needs 80x25: shown clipped, without rows 19-23 "
       "and columns 61-80, the status line kept on the bottom rows"},
      {{79, 30},
       "the sysop's terminal is 79x30 and the local screen needs 80x25: shown clipped, without column 80, "
       "the status line kept on the bottom rows"},
      {{80, 1},
       "the sysop's terminal is 80x1 and the local screen needs 80x25: shown clipped, without rows 1-24, "
       "the status line kept on the bottom rows"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> notice = SmallTerminalNotice(c.size);
    const std::string size = std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows);
    // Handled apart because a null pointer cannot be compared as text.
    if (c.notice == nullptr) {
      EXPECT_FALSE(notice.has_value()) << size << ": " << notice.value_or("");
    } else {
      EXPECT_EQ(c.notice, notice.value_or("(none)")) << size;
    }
  }
}

TEST(TerminalLayoutTest, ShowsOnlyCellsOnTheTerminal) {
  // Shows columns 0-59 of screen rows 0-17, 23 and 24; the checks sit on both sides of each edge.
  const TerminalLayout layout({60, 20});
  EXPECT_TRUE(layout.Clipped());
  EXPECT_TRUE(layout.Shows(59, 17));
  EXPECT_FALSE(layout.Shows(60, 17));
  EXPECT_FALSE(layout.Shows(0, 18));
  EXPECT_FALSE(layout.Shows(0, 22));
  EXPECT_TRUE(layout.Shows(0, 23));
  EXPECT_FALSE(layout.Shows(-1, 0));
  EXPECT_FALSE(layout.Shows(0, 25));
  EXPECT_FALSE(TerminalLayout({100, 30}).Clipped());
  EXPECT_FALSE(TerminalLayout().Clipped());
}

}  // namespace
}  // namespace tiva
