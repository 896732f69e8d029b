#include "board/node_message_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/share_lock.h"
#include "platform/testing/temp_dir.h"

namespace tiva::board {
namespace {

TEST(NodeMessageWriterTest, TheMessageEndsWithCtrlAAndCarriesNoCodesOfItsOwn) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"Dinner is ready", "Dinner is ready\x01\r\n"},
      {"caf\xc3\xa9 \xe2\x96\x88", "caf\x82 \xdb\x01\r\n"},  // é and the full block in CP437
      {"\x1b[2J\x01wipe\r\nnext", " [2J wipe  next\x01\r\n"},
      {"\xe2\x82\xac uro", "? uro\x01\r\n"},  // the euro sign is not in the code page
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(NodeMessageBytes(c.text, error), c.bytes) << c.text;
    EXPECT_EQ(error, "");
  }
}

TEST(NodeMessageWriterTest, EmptyAndOverlongMessagesAreRefused) {
  for (const std::string& text : {std::string(), std::string(" \r\n"), std::string(kNodeMessageMax + 1, 'x')}) {
    std::string error;
    EXPECT_EQ(NodeMessageBytes(text, error), "");
    EXPECT_NE(error, "") << text.size();
  }
  std::string error;
  EXPECT_NE(NodeMessageBytes(std::string(kNodeMessageMax, 'x'), error), "");
}

TEST(NodeMessageWriterTest, MessagesAreAppendedToTheNodesFileFoundInAnyCase) {
  TempDir dir;
  EXPECT_EQ(LeaveNodeMessage(dir.path(), 3, "one"), "");
  EXPECT_EQ(dir.Read("NODE3.RA"), "one\x01\r\n");
  dir.Write("node4.ra", "old\r\n");
  EXPECT_EQ(LeaveNodeMessage(dir.path(), 4, "two"), "");
  EXPECT_EQ(dir.Read("node4.ra"), "old\r\ntwo\x01\r\n");
  EXPECT_FALSE(dir.Exists("NODE4.RA"));
}

TEST(NodeMessageWriterTest, WaitsWhileTheDoorReadsTheFile) {
  TempDir dir;
  dir.Write("NODE2.RA", "first\x01\r\n");
  // The door's reader: open for reading, others denied writing.
  const int door = open(dir.Path("NODE2.RA").c_str(), O_RDONLY);
  ASSERT_GE(door, 0);
  ASSERT_TRUE(ClaimShareMode(door, {.reads = true, .denies_write = true}, {.readable = true}).ok());
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // It takes the file: deleted while held, then let go.
    unlink(dir.Path("NODE2.RA").c_str());
    close(door);
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(LeaveNodeMessage(dir.path(), 2, "second"), "");
  reader.join();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
  EXPECT_EQ(dir.Read("NODE2.RA"), "second\x01\r\n") << "written to a new file, not the one taken";
}

}  // namespace
}  // namespace tiva::board
