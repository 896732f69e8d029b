#include "kit/bbsfiles/exit_info_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "kit/bbsfiles/bbsfiles_testing.h"
#include "kit/core/program_end.h"
#include "kit/core/program_end_testing.h"
#include "kit/run/kit_hooks_testing.h"
#include "platform/testing/failing_files.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Byte i of a test drop file; MinutesLeft (1293) gets a non-zero value.
std::string DropFile(std::size_t length) {
  std::string bytes(length, '\0');
  // The step 11 is odd, so 256 successive bytes all differ and a read shifted by a few bytes
  // cannot match. The low byte of MinutesLeft is 1293 * 11 + 5 = 14228, cut to 148, so the read
  // does not raise the field to 1 and the image stays equal to the file.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 11 + 5);
  return bytes;
}

// The DoorTime field as the file holds it: length byte 5, then HH:MM.
std::string DoorTimeField(std::string_view hh_mm) { return std::string(1, '\x05') + std::string(hh_mm); }

class ExitInfoFileTest : public ::testing::Test {
 protected:
  ExitInfoFileTest() {
    state.output.StdOut = &sink;
    state.files.ExitInfoPath = dir.Path("EXITINFO.BBS");
    DateTime now;
    now.hour = 14;
    now.minute = 5;
    // The 59 seconds show that DoorTime drops them: 14:05:59 is stamped 14:05, not rounded up to
    // 14:06.
    now.second = 59;
    t.clock.Set(now);
  }

  std::string File() const { return dir.Read("EXITINFO.BBS"); }

  TestPlatform t;
  // Built from t.platform, so t must be declared first. Tests swap t.platform.files later, and the
  // kit then opens its files through the replacement.
  HookedDoorState state{t.platform};
  RecordingSink sink;
  TempDir dir;
};

TEST_F(ExitInfoFileTest, ReadsTheWholeRecordWhetherReadsComeWholeOrByteByByte) {
  const std::string file = DropFile(kExitInfoSize);
  dir.Write("EXITINFO.BBS", file);
  FaultyFiles files(t.files);
  t.platform.files = &files;
  // A piece of 0 sets no limit. With 7 the last read is a partial one, as 337 * 7 = 2359 leaves 4
  // of the 2363 bytes.
  for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    files.max_read = piece;
    // Without this, bytes left from the round before could pass for newly read ones.
    state.files.ExitInfo.Clear();
    ReadExitInfo(state);
    const std::string image(reinterpret_cast<const char*>(state.files.ExitInfo.Bytes().data()), kExitInfoSize);
    EXPECT_EQ(image, file) << "reads of at most " << piece << " bytes";
  }
  EXPECT_TRUE(state.files.ExitInfoRead);
  EXPECT_EQ(sink.text(), "");
}

TEST_F(ExitInfoFileTest, WriteBackChangesOnlyTheChangedFieldsAndTheDoorTime) {
  const std::string file = DropFile(kExitInfoSize);
  dir.Write("EXITINFO.BBS", file);
  ReadExitInfo(state);
  state.files.ExitInfo.SetSecurity(0x1234);
  WriteExitInfo(state);

  std::string expected = file;
  // Security is stored low byte first, so 0x1234 lies in the file as 0x34, 0x12.
  expected[691] = 0x34, expected[692] = 0x12;
  expected.replace(1307, 6, DoorTimeField("14:05"));
  EXPECT_EQ(File(), expected);
  EXPECT_TRUE(state.files.ExitInfoWritten);
  EXPECT_EQ(state.files.ExitInfo.DoorTime().view(), "14:05");
}

TEST_F(ExitInfoFileTest, DoorTimeIsZeroPaddedHoursAndMinutes) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  ReadExitInfo(state);
  DateTime early;
  early.hour = 7;
  early.minute = 3;
  t.clock.Set(early);
  WriteExitInfo(state);
  EXPECT_EQ(File().substr(1307, 6), DoorTimeField("07:03"));
}

TEST_F(ExitInfoFileTest, ALongerFileKeepsItsTail) {
  const std::string file = DropFile(2400);
  dir.Write("EXITINFO.BBS", file);
  ReadExitInfo(state);
  WriteExitInfo(state);
  const std::string after = File();
  ASSERT_EQ(after.size(), 2400u);
  // The write covers 2363 bytes, so the last 37 of the 2400 must survive.
  EXPECT_EQ(after.substr(kExitInfoSize), file.substr(kExitInfoSize));
}

TEST_F(ExitInfoFileTest, AShorterFileGrowsWithZerosApartFromTheFieldsTheKitSet) {
  const std::string file = DropFile(100);
  dir.Write("EXITINFO.BBS", file);
  ReadExitInfo(state);
  WriteExitInfo(state);

  std::string expected = file + std::string(kExitInfoSize - 100, '\0');
  expected[1293] = 1;  // MinutesLeft 0 became 1
  expected.replace(1307, 6, DoorTimeField("14:05"));
  EXPECT_EQ(File(), expected);
}

TEST_F(ExitInfoFileTest, NoMinutesLeftReadsAsOne) {
  struct Case {
    std::uint16_t stored, read;
  };
  // 65535 must stay as it is: the count is unsigned, and a signed test for "not above 0" would
  // turn it into 1.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{90, 90}, Case{65535, 65535}}) {
    ExitInfoRecord record;
    record.SetMinutesLeft(c.stored);
    dir.Write("EXITINFO.BBS", record.Bytes());
    ReadExitInfo(state);
    EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), c.read) << "stored " << c.stored;
  }
}

TEST_F(ExitInfoFileTest, TerminalFlagsComeFromTheAttributeBits) {
  struct Case {
    std::uint8_t attr, attr2;
    bool ansi, avatar;
  };
  // Bit 0x08 of UserAttr decides AnsiOn and bit 0x02 of UserAttr2 decides AvatarOn, each without
  // regard to the other.
  constexpr Case kCases[] = {
      {0x08, 0x00, true, false},
      {0x08, 0x02, true, true},
      {0x00, 0x02, false, true},
      {0xF7, 0xFD, false, false},  // every other bit set
  };
  for (const Case& c : kCases) {
    ExitInfoRecord record;
    record.SetUserAttr(c.attr);
    record.SetUserAttr2(c.attr2);
    dir.Write("EXITINFO.BBS", record.Bytes());
    // Both flags start out opposite to the expected value, so the read has to clear them as well
    // as set them.
    state.output.AnsiOn = !c.ansi;
    state.output.AvatarOn = !c.avatar;
    ReadExitInfo(state);
    EXPECT_EQ(state.output.AnsiOn, c.ansi) << "UserAttr " << int(c.attr);
    EXPECT_EQ(state.output.AvatarOn, c.avatar) << "UserAttr2 " << int(c.attr2);
  }
}

TEST_F(ExitInfoFileTest, AMissingFileEndsTheProgramWithTheMessage) {
  const ProgramEnd end = Ends([&] { ReadExitInfo(state); });
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(end.has_fault_location);
  EXPECT_EQ(sink.text(), "\xFE Error opening EXITINFO.BBS! (READ)\r\n");
  EXPECT_FALSE(state.files.ExitInfoRead);
}

TEST_F(ExitInfoFileTest, AnEmptyFileEndsTheProgramAndIsNeverWrittenBack) {
  dir.Write("EXITINFO.BBS", "");
  const ProgramEnd end = Ends([&] { ReadExitInfo(state); });
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(end.has_fault_location);
  EXPECT_EQ(sink.text(), "\xFE EXITINFO.BBS is empty, halting !\r\n");
  EXPECT_FALSE(state.files.ExitInfoRead);
  EXPECT_EQ(Ends([&] { WriteExitInfo(state); }).code, 0);
  EXPECT_TRUE(dir.Exists("EXITINFO.BBS"));
  EXPECT_EQ(File(), "");
  ASSERT_FALSE(state.HostNotices.empty());
  EXPECT_NE(state.HostNotices[0].find("is empty (0 bytes)"), std::string::npos) << state.HostNotices[0];
  // A short file is read as far as it goes, as before.
  dir.Write("EXITINFO.BBS", std::string(1, '\x01'));
  ReadExitInfo(state);
  EXPECT_TRUE(state.files.ExitInfoRead);
}

TEST_F(ExitInfoFileTest, AFileAnotherProgramHoldsExclusivelyCannotBeRead) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  // Denying all sharing makes the kit's open fail although the file exists, which must end just as
  // a missing file does.
  const IoValue<FileHandle> held = t.files.Open(state.files.ExitInfoPath, open_mode::kReadWrite | open_mode::kDenyAll);
  ASSERT_TRUE(held.ok());
  const ProgramEnd end = Ends([&] { ReadExitInfo(state); });
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(sink.text(), "\xFE Error opening EXITINFO.BBS! (READ)\r\n");
  EXPECT_TRUE(t.files.Close(held.value).ok());
}

TEST_F(ExitInfoFileTest, AnotherBbsIsLeftAloneUntilTheRecordWasWritten) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  state.files.BbsKind = bbs_kind::kRegistered;
  ReadExitInfo(state);
  EXPECT_FALSE(state.files.ExitInfoRead);
  EXPECT_EQ(state.files.ExitInfo.Speed(), 0);

  state.files.ExitInfoWritten = true;  // around an external program
  ReadExitInfo(state);
  EXPECT_TRUE(state.files.ExitInfoRead);
  // Byte 0 of the drop file is 0 * 11 + 5 = 5, so this time the image was filled.
  EXPECT_EQ(state.files.ExitInfo.Bytes()[0], 5);
}

TEST_F(ExitInfoFileTest, ReadAndCloseErrorsAreRunTimeErrors) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  FaultyFiles files(t.files);
  t.platform.files = &files;
  files.read_error = dos_error::kReadPastEnd;
  ProgramEnd end = Ends([&] { ReadExitInfo(state); });
  EXPECT_EQ(end.code, 100);
  EXPECT_TRUE(end.has_fault_location);
  EXPECT_EQ(files.closes, 1) << "the handle is given back";

  // With the read error gone, the run gets as far as the close. ExitInfoRead must stay false even
  // then, so it may be set only after a successful close.
  files.read_error = 0;
  files.close_error = dos_error::kInvalidHandle;
  end = Ends([&] { ReadExitInfo(state); });
  EXPECT_EQ(end.code, 6);
  EXPECT_TRUE(end.has_fault_location);
  EXPECT_FALSE(state.files.ExitInfoRead);
}

TEST_F(ExitInfoFileTest, NothingIsWrittenWhenTheRecordWasNeverRead) {
  const std::string file = DropFile(kExitInfoSize);
  dir.Write("EXITINFO.BBS", file);
  const ProgramEnd end = Ends([&] { WriteExitInfo(state); });
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(end.has_fault_location);
  EXPECT_EQ(File(), file);
  EXPECT_EQ(sink.text(), "");
}

TEST_F(ExitInfoFileTest, AFileThatCannotBeOpenedForWritingEndsWithTheThreeLines) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  ReadExitInfo(state);
  // Deleted after a good read, so that the write gets past its check of ExitInfoRead and fails at
  // the open.
  ASSERT_TRUE(t.files.Delete(state.files.ExitInfoPath).ok());
  const ProgramEnd end = Ends([&] { WriteExitInfo(state); });
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(sink.text(), "Error while opening: " + state.files.ExitInfoPath +
                             " (Write)\r\nPlease check this out and run again.\r\n\a\a\a");
  EXPECT_FALSE(state.files.ExitInfoWritten);
  EXPECT_FALSE(dir.Exists("EXITINFO.BBS")) << "the open must not create it";
}

// Whatever step of the write-back fails, the BBS's file is as it was,
// nothing is left beside it, and the sysop reads the real cause.
TEST_F(ExitInfoFileTest, AWriteBackThatFailsAtAnyStepLeavesTheFileAsItWas) {
  const std::string file = DropFile(kExitInfoSize + 40);
  constexpr FileStep kSteps[] = {FileStep::kCreate,    FileStep::kWrite, FileStep::kSync,
                                 FileStep::kCopyOwner, FileStep::kClose, FileStep::kRename};
  for (const FileStep step : kSteps) {
    SCOPED_TRACE(static_cast<int>(step));
    dir.Write("EXITINFO.BBS", file);
    t.platform.files = &t.files;
    ReadExitInfo(state);
    state.files.ExitInfo.SetMinutesLeft(5);
    state.HostNotices.clear();
    FailingFiles files(t.files);
    files.fail = step;
    t.platform.files = &files;
    const ProgramEnd end = Ends([&] { WriteExitInfo(state); });
    EXPECT_GE(files.calls, 1) << "the step was reached";
    EXPECT_EQ(end.code, dos_error::kDiskWriteError);
    EXPECT_TRUE(end.has_fault_location);
    EXPECT_FALSE(state.files.ExitInfoWritten);
    EXPECT_EQ(File(), file) << "byte for byte as the BBS wrote it";
    EXPECT_FALSE(dir.Exists("EXITINFO.BBS.new"));
    ASSERT_EQ(state.HostNotices.size(), 1u);
    EXPECT_EQ(state.HostNotices[0], dir.Path("EXITINFO.BBS") +
                                        " was not written back: no space left on device; the BBS keeps the "
                                        "caller's record as it was");
  }
}

TEST_F(ExitInfoFileTest, ARefusedOpenNamesTheHostsCause) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  ReadExitInfo(state);
  FailingFiles files(t.files);
  files.fail = FileStep::kOpen;
  files.failure = {dos_error::kAccessDenied, EROFS};
  t.platform.files = &files;
  const ProgramEnd end = Ends([&] { WriteExitInfo(state); });
  EXPECT_EQ(end.code, 0);
  ASSERT_FALSE(state.HostNotices.empty());
  EXPECT_EQ(state.HostNotices[0], "cannot write the drop file " + dir.Path("EXITINFO.BBS") + ": read-only file system");
}

TEST_F(ExitInfoFileTest, TheRecordIsWrittenWholeUnderTheNameTheBbsGaveIt) {
  const std::string file = DropFile(kExitInfoSize);
  dir.Write("ExitInfo.Bbs", file);
  dir.Write("EXITINFO.BBS.NEW", "left by a run that was killed");
  ASSERT_EQ(0, chmod(dir.Path("ExitInfo.Bbs").c_str(), 0604));
  ReadExitInfo(state);
  state.files.ExitInfo.SetMinutesLeft(17);
  WriteExitInfo(state);
  EXPECT_TRUE(state.files.ExitInfoWritten);
  EXPECT_FALSE(dir.Exists("EXITINFO.BBS.NEW"));
  EXPECT_FALSE(dir.Exists("EXITINFO.BBS.new"));
  const std::string written = dir.Read("ExitInfo.Bbs");
  ASSERT_EQ(written.size(), file.size());
  EXPECT_EQ(static_cast<unsigned char>(written[1293]), 17);
  struct stat info {};
  ASSERT_EQ(0, stat(dir.Path("ExitInfo.Bbs").c_str(), &info));
  EXPECT_EQ(info.st_mode & 07777, 0604u) << "the old file's permissions";
}

TEST_F(ExitInfoFileTest, ADirectoryThatCannotBeSyncedStillHasTheRecord) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  ReadExitInfo(state);
  state.files.ExitInfo.SetMinutesLeft(17);
  FailingFiles files(t.files);
  files.fail = FileStep::kSyncDirectory;
  files.failure = {dos_error::kDiskWriteError, EIO};
  t.platform.files = &files;
  WriteExitInfo(state);
  EXPECT_TRUE(state.files.ExitInfoWritten);
  EXPECT_EQ(static_cast<unsigned char>(File()[1293]), 17);
  ASSERT_EQ(state.HostNotices.size(), 1u);
  EXPECT_NE(state.HostNotices[0].find("may not be on the disk yet: input/output error"), std::string::npos);
}

TEST_F(ExitInfoFileTest, TheRecordCanBeReadAgainAfterItWasWritten) {
  dir.Write("EXITINFO.BBS", DropFile(kExitInfoSize));
  ReadExitInfo(state);
  state.files.ExitInfo.SetMinutesLeft(17);
  WriteExitInfo(state);
  // 99 is in memory only; getting 17 back shows that the second read replaces the image with what
  // the file holds.
  state.files.ExitInfo.SetMinutesLeft(99);
  ReadExitInfo(state);
  EXPECT_EQ(state.files.ExitInfo.MinutesLeft(), 17);
}

}  // namespace
}  // namespace tiva
