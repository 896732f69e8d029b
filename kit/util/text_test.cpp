/*
 * Checks that Text cuts whatever exceeds its maximum and keeps every byte value, NUL included.
 */
#include "kit/util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tiva {
namespace {

TEST(TextTest, StoringMoreThanTheMaximumCuts) {
  Text<5> t("abcdefgh");
  EXPECT_EQ(t.view(), "abcde");
  t.Assign("xy");
  t += "1234";
  EXPECT_EQ(t.view(), "xy123");
  Text<> full(std::string(300, 'z'));
  EXPECT_EQ(full.size(), 255u);
}

TEST(TextTest, EditingKeepsTheLimit) {
  Text<6> t("abcdef");
  // Only three places remain behind "aXY", so of the tail "bcdef" the last two letters are lost.
  t.Insert(1, "XY");
  EXPECT_EQ(t.view(), "aXYbcd");
  t.Erase(0, 2);
  EXPECT_EQ(t.view(), "Ybcd");
  t.Erase(10);
  t.Truncate(2);
  EXPECT_EQ(t.view(), "Yb");
}

TEST(TextTest, HoldsAnyByte) {
  Text<> t(std::string_view("\0\xFF\x1B", 3));
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(t.Byte(1), 0xFF);
}

}  // namespace
}  // namespace tiva
