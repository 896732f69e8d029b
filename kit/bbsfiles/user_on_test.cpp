/*
 * Checks the search for the caller's record in UserOn.BBS and the later write back over that same
 * record. A test builds a file image from entries, lets ReadUserOn fill the node number, index,
 * record and flags in the shared state, and then checks that state or goes on to UpdateUserOn,
 * which relies on what the search left there. Wrappers around the platform's files cut reads
 * short, make operations fail or note openings and seeks. Errors that end the program are caught
 * with Ends, so that their code can be compared.
 */
#include "kit/bbsfiles/user_on.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end.h"
#include "kit/core/program_end_testing.h"
#include "kit/records/user_on.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Spelled exactly as the records must hold it; the fixture gives the same text to ExitInfo as the
// user name.
constexpr std::string_view kCaller = "Joe Caller";

// What a test chooses about one record; its place in the file is its place in the vector.
struct Entry {
  std::string name;
  std::uint8_t node;
};

// Records of the entries; every byte no field uses differs from record to
// record, so that a byte carried through wrongly shows.
UserOnRecord RecordOf(const Entry& entry, std::size_t index) {
  UserOnRecord record;
  auto bytes = record.Bytes();
  // Fills the whole record before the setters run, which then overwrite only their own fields. The
  // value wraps at 256: byte 40 of record 2 gets 280 + 62 + 1 = 343, stored as 87. The same byte
  // of the next record is 31 higher, again modulo 256.
  for (std::size_t i = 0; i < kUserOnSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + index * 31 + 1);
  record.SetName(entry.name);
  record.SetAlias("Alias" + std::to_string(index));
  record.SetNodeNumber(entry.node);
  record.SetLocation("Town" + std::to_string(index));
  record.SetStatus(static_cast<std::uint8_t>(index));
  return record;
}

// Joins the records without a header or gaps, so entry i starts at i * kUserOnSize, the offset the
// code under test computes.
std::string UserOnFile(const std::vector<Entry>& entries) {
  std::string file;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const UserOnRecord record = RecordOf(entries[i], i);
    file.append(reinterpret_cast<const char*>(record.Bytes().data()), kUserOnSize);
  }
  return file;
}

// The caller is at index 2 with node 3, so a mix-up of index and node number shows.
const std::vector<Entry> kFourNodes = {{"Ann Other", 1}, {"Bob Sample", 2}, {std::string(kCaller), 3}, {"", 4}};

// Reads fail from the given read on; the reads before it go through.
class FailingReads : public FaultyFiles {
 public:
  FailingReads(Files& inner, int good_reads) : FaultyFiles(inner), good_reads_(good_reads) {}
  IoValue<std::size_t> Read(FileHandle file, std::span<std::uint8_t> buffer) override {
    // Counts calls, not records. With good_reads 1 the first call sees 1 and goes through, and the
    // second sees 0 and fails.
    if (good_reads_-- <= 0) return IoValue<std::size_t>::Fail(dos_error::kAccessDenied);
    return FaultyFiles::Read(file, buffer);
  }

 private:
  int good_reads_;
};

// Notes where each seek goes, and fails them all when asked to.
class SeekRecorder : public FaultyFiles {
 public:
  using FaultyFiles::FaultyFiles;
  std::vector<std::uint64_t> seeks;
  int seek_error = 0;
  IoResult Seek(FileHandle file, std::uint64_t offset) override {
    // Noted before the error is returned, so a seek made to fail still leaves its offset for the
    // test.
    seeks.push_back(offset);
    if (seek_error != 0) return {seek_error};
    return FaultyFiles::Seek(file, offset);
  }
};

class UserOnTest : public ::testing::Test {
 protected:
  UserOnTest() {
    // The slash is needed: the code under test appends the file name to SystemDir as it stands.
    state.files.SystemDir = dir.path() + "/";
    state.files.ConfigRa.SetMultiNode(1);
    state.files.ExitInfo.SetUserName(kCaller);
    state.files.ExitInfo.SetUserHandle("Joe");
    state.files.ExitInfo.SetUserCity("Springfield");
    state.NodeNumber = 1;
  }

  // The search over a fresh state.
  UserOnSearch Search(const std::string& file) {
    dir.Write("USERON.BBS", file);
    // A search without a match leaves NodeNumber and UserOnIndex alone, so an earlier case's
    // values would show through. After this reset, 1 and 0 mean that no record was taken.
    state.NodeNumber = 1;
    state.files.UserOnIndex = 0;
    state.files.NodeUnknown = false;
    return ReadUserOn(state);
  }

  std::string File() const { return dir.Read("USERON.BBS"); }

  TestPlatform t;
  HookedDoorState state{t.platform};
  TempDir dir;
};

TEST_F(UserOnTest, TheLastRecordWithTheCallersExactNameGivesTheNode) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool found;
    std::uint8_t node;
    std::int32_t index;
  };
  const std::string caller(kCaller);
  // In the case with two matches, index 1 is taken first and index 3 then replaces it, giving node
  // 4. Names are compared whole, so a trailing blank is enough to make one differ.
  const Case cases[] = {
      {"on the third of four nodes", kFourNodes, true, 3, 2},
      {"on the first", {{caller, 1}, {"Ann Other", 2}}, true, 1, 0},
      {"twice: the later one", {{"Ann", 1}, {caller, 2}, {"Bob", 3}, {caller, 4}, {"Cy", 5}}, true, 4, 3},
      {"the node byte, not the place", {{"Ann", 1}, {caller, 7}}, true, 7, 1},
      {"a node byte of 0 is taken as it is", {{caller, 0}}, true, 0, 0},
      {"case counts", {{"joe caller", 2}, {"JOE CALLER", 3}}, false, 1, 0},
      {"a shorter name", {{"Joe Calle", 2}}, false, 1, 0},
      {"a longer name", {{"Joe Caller ", 2}, {"Joe Callers", 3}}, false, 1, 0},
      {"nobody on line", {{"", 1}, {"", 2}}, false, 1, 0},
      {"an empty file", {}, false, 1, 0},
  };
  for (const Case& c : cases) {
    const UserOnSearch search = Search(UserOnFile(c.entries));
    EXPECT_EQ(search, c.found ? UserOnSearch::kFound : UserOnSearch::kCallerMissing) << c.what;
    EXPECT_EQ(state.files.UserOnFound, c.found) << c.what;
    EXPECT_EQ(state.NodeNumber, c.node) << c.what;
    EXPECT_EQ(state.files.UserOnIndex, c.index) << c.what;
    EXPECT_EQ(state.files.NodeUnknown, !c.found) << c.what << ": a multi-node system";
  }
}

TEST_F(UserOnTest, TheCallersRecordIsKeptByteForByte) {
  const std::string file = UserOnFile(kFourNodes);
  FaultyFiles files(t.files);
  t.platform.files = &files;
  // A limit of 0 means no limit, or the search could find nothing. With 100, a record of 214 bytes
  // arrives as 100 + 100 + 14 and has to be put together before its name is compared.
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{100}}) {
    files.max_read = piece;
    ASSERT_EQ(Search(file), UserOnSearch::kFound);
    const std::string kept(reinterpret_cast<const char*>(state.files.UserOnRecord.Bytes().data()), kUserOnSize);
    EXPECT_EQ(kept, file.substr(2 * kUserOnSize, kUserOnSize)) << "reads of at most " << piece;
  }
  t.platform.files = &t.files;
}

TEST_F(UserOnTest, TheFileIsOpenedForReadingLettingOthersReadAndWrite) {
  dir.Write("USERON.BBS", UserOnFile(kFourNodes));
  FaultyFiles files(t.files);
  t.platform.files = &files;
  (void)ReadUserOn(state);
  t.platform.files = &t.files;
  ASSERT_EQ(files.openings.size(), 1u);
  EXPECT_EQ(files.openings[0].path, state.files.SystemDir + "UserOn.BBS");
  // Read access is 0 and deny none is 0x40, so other nodes can keep writing while this one reads.
  EXPECT_EQ(files.openings[0].mode, 0x40);
  EXPECT_EQ(files.closes, 1);
}

TEST_F(UserOnTest, OnlyAMultiNodeSystemCanMistakeItsNode) {
  struct Case {
    bool file_there;
    std::uint8_t multi_node;
    UserOnSearch search;
    bool unknown;
  };
  // Both kinds of failed search count alike, and any MultiNode value other than 0 means a
  // multi-node system, 255 included.
  constexpr Case kCases[] = {
      {true, 1, UserOnSearch::kCallerMissing, true},   {false, 1, UserOnSearch::kFileMissing, true},
      {true, 0, UserOnSearch::kCallerMissing, false},  {false, 0, UserOnSearch::kFileMissing, false},
      {true, 255, UserOnSearch::kCallerMissing, true},
  };
  for (const Case& c : kCases) {
    TempDir fresh;
    state.files.SystemDir = fresh.path() + "/";
    if (c.file_there) fresh.Write("UserOn.BBS", UserOnFile({{"Ann Other", 2}}));
    state.files.ConfigRa.SetMultiNode(c.multi_node);
    // Starts as the opposite of the expected value, so the check passes only if ReadUserOn sets
    // the flag both ways.
    state.files.NodeUnknown = !c.unknown;
    EXPECT_EQ(ReadUserOn(state), c.search) << "file " << c.file_there << ", MultiNode " << int(c.multi_node);
    EXPECT_EQ(state.files.NodeUnknown, c.unknown) << "file " << c.file_there << ", MultiNode " << int(c.multi_node);
    EXPECT_EQ(state.NodeNumber, 1);
    EXPECT_FALSE(state.files.UserOnFound);
  }
}

TEST_F(UserOnTest, AFileAnotherProgramHoldsAloneCountsAsMissing) {
  dir.Write("USERON.BBS", UserOnFile(kFourNodes));
  // Held open across the search: deny all makes the search's own opening fail, which it cannot
  // tell from a file that is not there.
  const IoValue<FileHandle> held = t.files.Open(dir.Path("USERON.BBS"), open_mode::kReadWrite | open_mode::kDenyAll);
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(ReadUserOn(state), UserOnSearch::kFileMissing);
  EXPECT_TRUE(state.files.NodeUnknown);
  EXPECT_EQ(state.NodeNumber, 1);
  EXPECT_TRUE(t.files.Close(held.value).ok());
}

TEST_F(UserOnTest, AReadErrorEndsTheSearchWithWhatWasFound) {
  struct Case {
    std::string file;
    int good_reads;
    bool found;
    std::uint8_t node;
  };
  const std::string caller(kCaller);
  const std::string twice = UserOnFile({{caller, 2}, {"Ann", 3}, {caller, 4}});
  // With one good read, the first match (node 2) stands although the file has a later one. In the
  // last case reads never run out; the search stops because only 213 of the 214 bytes of the
  // second record are there.
  const Case cases[] = {
      {twice, 0, false, 1},
      {twice, 1, true, 2},  // the second record is never read
      {twice, 3, true, 4},
      // A record cut short by the end of the file is not read either.
      {UserOnFile({{caller, 2}}) + UserOnFile({{caller, 5}}).substr(0, kUserOnSize - 1), 100, true, 2},
  };
  for (const Case& c : cases) {
    dir.Write("USERON.BBS", c.file);
    FailingReads files(t.files, c.good_reads);
    t.platform.files = &files;
    state.NodeNumber = 1;
    EXPECT_EQ(ReadUserOn(state) == UserOnSearch::kFound, c.found) << c.good_reads;
    t.platform.files = &t.files;
    EXPECT_EQ(state.NodeNumber, c.node) << c.good_reads;
    // The handle is closed even when the search was ended by an error.
    EXPECT_EQ(files.closes, 1);
  }
}

TEST_F(UserOnTest, ACloseErrorIsARunTimeError) {
  dir.Write("USERON.BBS", UserOnFile(kFourNodes));
  FaultyFiles files(t.files);
  files.close_error = dos_error::kInvalidHandle;
  t.platform.files = &files;
  // The search itself finds the caller here, so the close is the only thing that can end the
  // program.
  const ProgramEnd end = Ends([&] { (void)ReadUserOn(state); });
  t.platform.files = &t.files;
  EXPECT_EQ(end.code, dos_error::kInvalidHandle);
  EXPECT_TRUE(end.has_fault_location);
}

TEST_F(UserOnTest, TheUpdateRewritesOnlyTheCallersNameAliasAndLocation) {
  const std::string caller(kCaller);
  const std::string before = UserOnFile({{"Ann", 1}, {caller, 2}, {"Bob", 3}, {caller, 4}, {"Cy", 5}});
  ASSERT_EQ(Search(before), UserOnSearch::kFound);
  // Renamed after the search: the update has to go by the stored index, as no record in the file
  // holds the new name.
  state.files.ExitInfo.SetUserName("Joe Renamed By The Sysop Meanwhile");
  state.files.ExitInfo.SetUserHandle("JR");
  state.files.ExitInfo.SetUserCity("Shelbyville");
  // The update writes the whole kept record, so a status set in it beforehand reaches the file
  // too.
  state.files.UserOnRecord.SetStatus(kUserOnStatusInText);
  state.files.UserOnRecord.SetStatusText("In a door");

  FaultyFiles files(t.files);
  t.platform.files = &files;
  UpdateUserOn(state);
  t.platform.files = &t.files;
  ASSERT_EQ(files.openings.size(), 1u);
  EXPECT_EQ(files.openings[0].mode, 0x42);
  EXPECT_EQ(files.closes, 1);

  // Built with the same index 3 as the record in the file, so the filler bytes agree and the
  // comparison covers every byte of the record.
  UserOnRecord expected = RecordOf({caller, 4}, 3);
  expected.SetName("Joe Renamed By The Sysop Meanwhile");
  expected.SetAlias("JR");
  expected.SetLocation("Shelbyville");
  expected.SetStatus(kUserOnStatusInText);
  expected.SetStatusText("In a door");
  std::string after = before;
  // Replaces bytes 642 to 855 only. The caller's earlier record at index 1 must stay as it was,
  // like those of the other nodes.
  after.replace(3 * kUserOnSize, kUserOnSize, reinterpret_cast<const char*>(expected.Bytes().data()), kUserOnSize);
  EXPECT_EQ(File(), after);
}

TEST_F(UserOnTest, WithoutTheCallersRecordNothingIsWritten) {
  // With MultiNode 0 the node does not count as unknown, yet the update must still hold back: it
  // goes by UserOnFound, not by NodeUnknown.
  for (const std::uint8_t multi_node : {std::uint8_t{1}, std::uint8_t{0}}) {
    state.files.ConfigRa.SetMultiNode(multi_node);
    const std::string before = UserOnFile({{"Ann Other", 1}, {"joe caller", 2}});
    ASSERT_EQ(Search(before), UserOnSearch::kCallerMissing);
    FaultyFiles files(t.files);
    t.platform.files = &files;
    UpdateUserOn(state);
    t.platform.files = &t.files;
    EXPECT_EQ(File(), before) << "MultiNode " << int(multi_node);
    // An unchanged file could also come from writing the same bytes; no opening at all proves the
    // early return.
    EXPECT_TRUE(files.openings.empty());
  }
}

TEST_F(UserOnTest, AFileGoneByTheUpdateIsSkipped) {
  ASSERT_EQ(Search(UserOnFile(kFourNodes)), UserOnSearch::kFound);
  ASSERT_TRUE(t.files.Delete(dir.Path("USERON.BBS")).ok());
  UpdateUserOn(state);
  // Both spellings are checked, since a file created by the update would bear the name UserOn.BBS.
  EXPECT_FALSE(dir.Exists("USERON.BBS"));
  EXPECT_FALSE(dir.Exists("UserOn.BBS"));
}

TEST_F(UserOnTest, UpdateErrorsAreRunTimeErrors) {
  // One search serves all three cases, because an update leaves UserOnFound and UserOnIndex as
  // they are.
  ASSERT_EQ(Search(UserOnFile(kFourNodes)), UserOnSearch::kFound);
  struct Case {
    int seek_error, write_error, close_error;
  };
  for (const Case c : {Case{dos_error::kAccessDenied, 0, 0}, Case{0, dos_error::kDiskWriteError, 0},
                       Case{0, 0, dos_error::kInvalidHandle}}) {
    SeekRecorder files(t.files);
    files.seek_error = c.seek_error;
    files.write_error = c.write_error;
    files.close_error = c.close_error;
    t.platform.files = &files;
    const ProgramEnd end = Ends([&] { UpdateUserOn(state); });
    t.platform.files = &t.files;
    // Just one of the three is set in each case, so the sum is that error's code.
    EXPECT_EQ(end.code, c.seek_error + c.write_error + c.close_error);
    EXPECT_TRUE(end.has_fault_location);
    // After a failed seek or write the file is closed before the program ends; in the last case
    // the failing close is itself the one counted.
    EXPECT_EQ(files.closes, 1) << "the handle is given back";
  }
}

TEST_F(UserOnTest, ARecordFarIntoTheFileIsSoughtWithoutOverflow) {
  ASSERT_EQ(Search(UserOnFile(kFourNodes)), UserOnSearch::kFound);
  // Record 20,070,000 starts beyond 4 GiB.
  state.files.UserOnIndex = 20'070'000;
  SeekRecorder files(t.files);
  files.seek_error = dos_error::kAccessDenied;  // the record is not really written
  t.platform.files = &files;
  (void)Ends([&] { UpdateUserOn(state); });
  t.platform.files = &t.files;
  ASSERT_EQ(files.seeks.size(), 1u);
  // The product is 4,294,980,000, which is 12,704 more than 2 to the 32nd. Computed in 32 bits it
  // would wrap to 12,704 and the write would land inside record 59, another node's.
  EXPECT_EQ(files.seeks[0], std::uint64_t{20'070'000} * 214);
}

}  // namespace
}  // namespace tiva
