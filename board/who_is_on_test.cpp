#include "board/who_is_on.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/records/user_on.h"
#include "platform/testing/temp_dir.h"

namespace tiva::board {
namespace {

std::string Record(std::string_view name, std::uint8_t node, std::string_view city) {
  UserOnRecord record;
  record.SetName(name);
  record.SetNodeNumber(node);
  record.SetLocation(city);
  const auto bytes = record.Bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(WhoIsOnTest, UserOnAndUserDoesTellWhoDoesWhat) {
  TempDir dir;
  dir.MakeDir("RA");
  dir.MakeDir("N3");
  dir.Write("RA/USERON.BBS", Record("Old One", 1, "Gone") + Record("Ann Smith", 1, "Springfield") + Record("", 2, "") +
                                 Record("Bob Jones", 4, "Elsewhere"));
  dir.Write("RA/UserDoes.1", "Playing a game\r\n");
  // Node 3 runs under another BBS type: its drop file names the caller.
  dir.Write("N3/DOOR32.SYS", "0\r\n0\r\n38400\r\nBBS\r\n1\r\nCarl Drop\r\nCarl\r\n10\r\n30\r\n1\r\n3\r\n");
  BoardArgs board;
  board.system = dir.Path("RA");
  for (const int node : {1, 2, 3}) {
    board.nodes.push_back({node, "s", "k", dir.Path(node == 3 ? "N3" : "RA")});
  }
  const std::vector<NodeCaller> callers = ReadWhoIsOn(board);
  ASSERT_EQ(callers.size(), 3u);
  EXPECT_TRUE(callers[0].on);
  EXPECT_EQ(callers[0].name, "Ann Smith") << "the last record for the node";
  EXPECT_EQ(callers[0].city, "Springfield");
  EXPECT_EQ(callers[0].doing, "Playing a game");
  EXPECT_FALSE(callers[1].on);
  EXPECT_TRUE(callers[2].on);
  EXPECT_EQ(callers[2].name, "Carl Drop");
  const std::string listing = WhoListing(callers);
  EXPECT_NE(listing.find("1     Ann Smith"), std::string::npos) << listing;
  EXPECT_NE(listing.find("2     (nobody)"), std::string::npos) << listing;
}

TEST(WhoIsOnTest, MissingFilesGiveEmptyNodesAndNamesNeverCarryControlCodes) {
  TempDir dir;
  BoardArgs board;
  board.system = dir.Path("nowhere");
  board.nodes.push_back({1, "s", "k", dir.Path("nowhere")});
  EXPECT_FALSE(ReadWhoIsOn(board)[0].on);
  const std::string listing = WhoListing({{1, true, "Evil\x1b[2J", "", ""}});
  EXPECT_EQ(listing.find('\x1b'), std::string::npos) << "drawn as its glyph";
}

}  // namespace
}  // namespace tiva::board
