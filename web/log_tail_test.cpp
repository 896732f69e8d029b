#include "web/log_tail.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/testing/temp_dir.h"

namespace tiva::web {
namespace {

void Append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(LogTailTest, FollowsTheLogLineByLine) {
  TempDir dir;
  const std::string path = dir.Path("RA.LOG");
  LogTail tail(path);
  bool restarted = true;
  EXPECT_TRUE(tail.ReadNew(restarted).empty()) << "no log yet";
  Append(path, "one\r\ntwo\r\nthr");
  EXPECT_EQ(tail.ReadNew(restarted), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(restarted);
  Append(path, "ee\r\n\xb0\r\n");
  EXPECT_EQ(tail.ReadNew(restarted), (std::vector<std::string>{"three", "\xe2\x96\x91"}));
  EXPECT_EQ(tail.Lines().size(), 4u);
  dir.Write("RA.LOG", "new\r\n");  // cut and begun again
  EXPECT_EQ(tail.ReadNew(restarted), (std::vector<std::string>{"new"}));
  EXPECT_TRUE(restarted);
  EXPECT_EQ(tail.Lines().size(), 1u);
}

TEST(LogTailTest, KeepsTheLastLinesOfALongLog) {
  TempDir dir;
  const std::string path = dir.Path("RA.LOG");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  dir.Write("RA.LOG", text);
  LogTail tail(path);
  bool restarted = false;
  const std::vector<std::string> lines = tail.ReadNew(restarted);
  ASSERT_EQ(lines.size(), LogTail::kKeptLines);
  EXPECT_EQ(lines.back(), "line 19999");
  EXPECT_EQ(tail.Lines().front(), "line " + std::to_string(20000 - LogTail::kKeptLines));
}

}  // namespace
}  // namespace tiva::web
