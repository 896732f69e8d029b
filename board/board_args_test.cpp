#include "board/board_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/records/config_ra.h"
#include "platform/testing/temp_dir.h"

namespace tiva::board {
namespace {

TEST(BoardArgsTest, NodeWordsAreReadOrRefusedWithTheReason) {
  struct Case {
    std::string text;
    bool ok;
    std::string folder_or_error;
  };
  const Case cases[] = {
      {"1:/v/video1:/v/keys1:/bbs/NODE1", true, "/bbs/NODE1"},
      {"255:s:k:C:/odd:folder", true, "C:/odd:folder"},  // the folder keeps its colons
      {"0:s:k:f", false, "not a number from 1 to 255"},
      {"256:s:k:f", false, "not a number from 1 to 255"},
      {"x:s:k:f", false, "not a number from 1 to 255"},
      {"1:s:k", false, "not N:SCREEN_FILE:KEY_FIFO:NODE_FOLDER"},
      {"1::k:f", false, "not N:SCREEN_FILE"},
      {"", false, "not a number"},
  };
  for (const Case& c : cases) {
    NodeSpec spec;
    std::string error;
    EXPECT_EQ(ParseNodeSpec(c.text, spec, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(spec.folder, c.folder_or_error) << c.text;
    } else {
      EXPECT_NE(error.find(c.folder_or_error), std::string::npos) << c.text << ": " << error;
    }
  }
}

TEST(BoardArgsTest, TakesItsOwnOptionsAndLeavesOthers) {
  const std::vector<std::string_view> args = {"--node",         "2:s:k:f", "--system=/bbs/RA", "--log",
                                              "/bbs/RA/RA.LOG", "--other", "--node",           "2:t:l:g"};
  BoardArgs board;
  std::string error;
  std::size_t index = 0;
  ASSERT_TRUE(TakeBoardArg(args, index, board, error));
  EXPECT_EQ(index, 1u);
  ASSERT_TRUE(TakeBoardArg(args, ++index, board, error));
  ASSERT_TRUE(TakeBoardArg(args, ++index, board, error));
  EXPECT_FALSE(TakeBoardArg(args, ++index, board, error));
  EXPECT_TRUE(error.empty());
  ASSERT_TRUE(TakeBoardArg(args, ++index, board, error));
  EXPECT_NE(error.find("named twice"), std::string::npos) << error;
  ASSERT_EQ(board.nodes.size(), 1u);
  EXPECT_EQ(board.nodes[0].screen, "s");
  EXPECT_EQ(board.system, "/bbs/RA");
  EXPECT_EQ(board.log, "/bbs/RA/RA.LOG");
  EXPECT_EQ(NodeFilesFolder(board), "/bbs/RA");
  board.node_files = "/bbs/NODES";
  EXPECT_EQ(NodeFilesFolder(board), "/bbs/NODES");
}

TEST(BoardArgsTest, AnOptionAtTheEndWithoutItsValueIsAnError) {
  const std::vector<std::string_view> args = {"--system"};
  BoardArgs board;
  std::string error;
  std::size_t index = 0;
  ASSERT_TRUE(TakeBoardArg(args, index, board, error));
  EXPECT_EQ(error, "--system needs a value");
}

TEST(BoardArgsTest, TheNodeFilesFolderComesFromConfigRaWhenItLiesInTheSystemFolder) {
  struct Case {
    const char* node_files_dir;
    const char* found;  // below the system folder; "" for the system folder itself
    bool warned;
  };
  const Case cases[] = {
      {"C:\\RA\\NODES", "nodes", false},  // found whatever its case
      {"C:\\RA\\NODES\\", "nodes", false},
      {"", "", false},
      {"D:\\ELSEWHERE", "", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.MakeDir("nodes");
    ConfigRaRecord config;
    config.SetNodeFilesDir(c.node_files_dir);
    dir.Write("CONFIG.RA", config.Bytes());
    BoardArgs board;
    board.system = dir.path();
    std::string warning;
    FindNodeFilesFolder(board, warning);
    EXPECT_EQ(NodeFilesFolder(board), *c.found ? dir.Path(c.found) : dir.path()) << c.node_files_dir;
    EXPECT_EQ(!warning.empty(), c.warned) << c.node_files_dir << ": " << warning;
  }
  TempDir dir;
  BoardArgs given;
  given.system = dir.path();
  given.node_files = "/given";
  std::string warning;
  FindNodeFilesFolder(given, warning);
  EXPECT_EQ(NodeFilesFolder(given), "/given") << "--node-files wins";
}

}  // namespace
}  // namespace tiva::board
