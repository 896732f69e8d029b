#include "kit/bbsfiles/shared_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "kit/bbsfiles/who_is_on.h"
#include "kit/core/program_end.h"
#include "kit/core/program_end_testing.h"
#include "kit/records/user_on.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

class SharedRecordsTest : public ::testing::Test {
 protected:
  SharedRecordsTest() { state.files.SystemDir = dir.path() + "/"; }
  TestPlatform t;
  HookedDoorState state{t.platform};
  TempDir dir;
};

using Record = std::array<std::uint8_t, 4>;

TEST_F(SharedRecordsTest, AMissingFileIsMadeAndGrowsAsRecordsAreWritten) {
  SharedRecords file(state, dir.Path("wall.dat"), 4);
  EXPECT_EQ(0u, file.Count());
  Record record{9, 9, 9, 9};
  EXPECT_FALSE(file.Read(0, record));
  EXPECT_EQ((Record{9, 9, 9, 9}), record) << "untouched past the end";
  file.Write(2, Record{1, 2, 3, 4});
  EXPECT_EQ(3u, file.Count());
  ASSERT_TRUE(file.Read(2, record));
  EXPECT_EQ((Record{1, 2, 3, 4}), record);
  ASSERT_TRUE(file.Read(0, record));
  EXPECT_EQ((Record{0, 0, 0, 0}), record);
  EXPECT_EQ(std::string("\0\0\0\0\0\0\0\0\1\2\3\4", 12), dir.Read("wall.dat"));
}

TEST_F(SharedRecordsTest, TwoOpensAtOnceSeeEachOthersRecords) {
  dir.Write("wall.dat", std::string("abcdefg"));  // a cut-off record does not count
  SharedRecords first(state, dir.Path("wall.dat"), 3);
  SharedRecords second(state, dir.Path("WALL.DAT"), 3);
  EXPECT_EQ(2u, first.Count());
  for (int i = 0; i < 5; ++i) {
    (i % 2 == 0 ? first : second).Update(0, [](std::span<std::uint8_t> r) { ++r[2]; });
  }
  std::array<std::uint8_t, 3> record{};
  ASSERT_TRUE(first.Read(0, record));
  EXPECT_EQ('c' + 5, record[2]) << "every update counted";
  second.Update(5, [](std::span<std::uint8_t> r) {
    EXPECT_EQ(0, r[0]) << "zeros past the end";
    r[0] = 'z';
  });
  ASSERT_TRUE(first.Read(5, record));
  EXPECT_EQ('z', record[0]);
}

TEST_F(SharedRecordsTest, AFileThatCannotBeMadeIsARunTimeErrorOnIt) {
  const ProgramEnd end = Ends([&] { SharedRecords file(state, dir.Path("no-such-dir/wall.dat"), 4); });
  EXPECT_EQ(3, end.code);
}

UserOnRecord UserOn(std::string_view name, std::uint8_t node, std::string_view city) {
  UserOnRecord record;
  record.SetName(name);
  record.SetAlias(std::string(name.substr(0, 3)));
  record.SetNodeNumber(node);
  record.SetLocation(city);
  return record;
}

TEST_F(SharedRecordsTest, WhoIsOnListsTheNodesWithACaller) {
  EXPECT_TRUE(WhoIsOn(state).empty()) << "no UserOn.BBS";
  std::string file;
  for (const UserOnRecord& r :
       {UserOn("Ada Lovelace", 1, "London"), UserOn("", 2, ""), UserOn("Alan T", 3, "Wilmslow")}) {
    file.append(reinterpret_cast<const char*>(r.Bytes().data()), kUserOnSize);
  }
  file += "cut";
  dir.Write("USERON.BBS", file);
  const std::vector<NodeCaller> on = WhoIsOn(state);
  ASSERT_EQ(2u, on.size());
  EXPECT_EQ(1, on[0].node);
  EXPECT_EQ("Ada Lovelace", on[0].name);
  EXPECT_EQ("Ada", on[0].alias);
  EXPECT_EQ("London", on[0].location);
  EXPECT_EQ(3, on[1].node);
  EXPECT_EQ("Alan T", on[1].name);
}

TEST_F(SharedRecordsTest, NodeMessagesAreAddedLineByLine) {
  EXPECT_TRUE(SendNodeMessage(state, 2, "Ada wrote on the wall").ok());
  EXPECT_TRUE(SendNodeMessage(state, 2, "and again").ok());
  EXPECT_EQ("Ada wrote on the wall\r\nand again\r\n", dir.Read("NODE2.RA"));
  EXPECT_EQ(dos_error::kPathNotFound, SendNodeMessage(state, 0, "x").error);
  EXPECT_EQ(dos_error::kPathNotFound, SendNodeMessage(state, 256, "x").error);
  state.files.ConfigRa.SetNodeFilesDir(dir.Path("nodes"));
  EXPECT_EQ(dos_error::kPathNotFound, SendNodeMessage(state, 3, "x").error) << "the folder is not there";
}

TEST_F(SharedRecordsTest, ANodeMessageWaitsWhileTheOtherNodeReadsIt) {
  dir.Write("NODE2.RA", std::string("first\r\n"));
  const IoValue<FileHandle> reader = t.files.Open(dir.Path("NODE2.RA"), open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(dos_error::kAccessDenied, SendNodeMessage(state, 2, "second").error);
  ASSERT_TRUE(t.files.Close(reader.value).ok());
  EXPECT_TRUE(SendNodeMessage(state, 2, "second").ok());
  EXPECT_EQ("first\r\nsecond\r\n", dir.Read("NODE2.RA"));
}

}  // namespace
}  // namespace tiva
