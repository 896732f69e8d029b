#include "web/screen_update.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tiva::web {
namespace {

board::ScreenCells Blank() {
  board::ScreenCells cells{};
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  return cells;
}

void Put(board::ScreenCells& cells, int cell, std::uint8_t ch, std::uint8_t attr) {
  cells[static_cast<std::size_t>(cell) * 2] = ch;
  cells[static_cast<std::size_t>(cell) * 2 + 1] = attr;
}

TEST(ScreenUpdateTest, TheFirstUpdateHoldsEveryCellRowByRowAsGlyphs) {
  board::ScreenCells cells = Blank();
  Put(cells, 0, 0x01, 0x1F);   // the smiling face
  Put(cells, 81, 0xDB, 0x8C);  // the full block, blinking
  const auto update = nlohmann::json::parse(ScreenUpdate(3, nullptr, cells));
  EXPECT_EQ(update["type"], "screen");
  EXPECT_EQ(update["node"], 3);
  ASSERT_EQ(update["runs"].size(), 25u) << "one run a row";
  EXPECT_EQ(update["runs"][0][0], 0);
  EXPECT_EQ(update["runs"][0][1].get<std::string>().substr(0, 3), "\xe2\x98\xba");
  EXPECT_EQ(update["runs"][0][2][0], 0x1F);
  EXPECT_EQ(update["runs"][1][0], 80);
  EXPECT_EQ(update["runs"][1][1].get<std::string>().substr(1, 3), "\xe2\x96\x88");
  EXPECT_EQ(update["runs"][1][2][1], 0x8C);
}

TEST(ScreenUpdateTest, LaterUpdatesHoldTheChangedCellsOnly) {
  const board::ScreenCells shown = Blank();
  EXPECT_EQ(ScreenUpdate(1, &shown, shown), "");
  board::ScreenCells now = shown;
  Put(now, 10, 'A', 0x07);
  Put(now, 12, 'B', 0x07);  // close enough to go with A
  Put(now, 40, 'C', 0x4E);  // far: a run of its own
  Put(now, 79, 'D', 0x07);  // a row's end and the next row's start
  Put(now, 80, 'E', 0x07);  // are two runs
  const auto update = nlohmann::json::parse(ScreenUpdate(1, &shown, now));
  const nlohmann::json expected =
      nlohmann::json::parse(R"([[10,"A B",[7,7,7]],[40,"C",[78]],[79,"D",[7]],[80,"E",[7]]])");
  EXPECT_EQ(update["runs"], expected);
  board::ScreenCells colour_only = shown;
  Put(colour_only, 5, ' ', 0x70);
  EXPECT_NE(ScreenUpdate(1, &shown, colour_only), "") << "a colour change alone is a change";
}

}  // namespace
}  // namespace tiva::web
