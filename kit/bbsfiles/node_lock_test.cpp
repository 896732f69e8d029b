#include "kit/bbsfiles/node_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class NodeLockTest : public ::testing::Test {
 protected:
  NodeLockTest() {
    for (DoorState* s : {&first, &second}) {
      s->output.StdOut = &sink;
      s->files.NodeDir = dir.path() + "/";
      s->NodeNumber = 3;
    }
    DateTime now;
    now.hour = 9;
    now.minute = 7;
    t.clock.Set(now);
    t.environment.process_id = 4242;
  }

  TestPlatform t;
  TestPlatform t2;
  HookedDoorState first{t.platform};
  HookedDoorState second{t2.platform};
  RecordingSink sink;
  TempDir dir;
};

TEST_F(NodeLockTest, ASecondDoorOnTheNodeIsToldWhoHasItAndEnds) {
  TakeNodeLock(first);
  EXPECT_FALSE(first.files.NodeInUse);
  EXPECT_EQ(dir.Read(std::string(kNodeLockName)), NodeLockText(4242, "09:07"));

  const ProgramEnd end = Ends([&] { TakeNodeLock(second); });
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(end.has_fault_location);
  EXPECT_TRUE(second.files.NodeInUse);
  EXPECT_EQ(second.files.NodeLockHandle, -1);
  ASSERT_EQ(second.HostNotices.size(), 1u);
  EXPECT_EQ(second.HostNotices[0].find("node 3 is in use by process 4242 since 09:07;"), 0u) << second.HostNotices[0];
  EXPECT_NE(sink.text().find("Node 3 is in use by process 4242 since 09:07, halting !"), std::string::npos);
  EXPECT_EQ(dir.Read(std::string(kNodeLockName)), NodeLockText(4242, "09:07")) << "the holder's text stays";

  // Once the first door is gone the node is free, and the file is reused.
  ReleaseNodeLock(first);
  EXPECT_EQ(dir.Read(std::string(kNodeLockName)), std::string(30, ' ') + "\r\n") << "no holder named";
  second.files.NodeInUse = false;
  t2.environment.process_id = 77;
  TakeNodeLock(second);
  EXPECT_FALSE(second.files.NodeInUse);
  EXPECT_EQ(dir.Read(std::string(kNodeLockName)).substr(0, 3), "77 ");
  ReleaseNodeLock(second);
}

TEST_F(NodeLockTest, AProgramTheHolderRunsSharesTheNode) {
  TakeNodeLock(first);
  t2.environment.parent_process_id = 4242;
  TakeNodeLock(second);
  EXPECT_FALSE(second.files.NodeInUse);
  ReleaseNodeLock(first);
}

TEST_F(NodeLockTest, ALockFileThatCannotBeMadeLeavesTheDoorRunningAndSaysSo) {
  first.files.NodeDir = dir.Path("missing") + "/";
  TakeNodeLock(first);
  EXPECT_FALSE(first.files.NodeInUse);
  EXPECT_EQ(first.files.NodeLockHandle, -1);
  ASSERT_EQ(first.HostNotices.size(), 1u);
  EXPECT_NE(first.HostNotices[0].find("cannot be taken"), std::string::npos);
}

TEST_F(NodeLockTest, TheLockTextReadsBack) {
  const NodeLockHolder holder = ParseNodeLockText(NodeLockText(123, "23:59"));
  EXPECT_EQ(holder.process_id, 123);
  EXPECT_EQ(holder.since, "23:59");
  EXPECT_EQ(NodeLockText(1, "00:00").size(), 32u);
  EXPECT_EQ(ParseNodeLockText("").process_id, 0);
  EXPECT_EQ(ParseNodeLockText("junk here").process_id, 0);
  EXPECT_EQ(ParseNodeLockText("55 x").since, "");
}

}  // namespace
}  // namespace tiva
