#include "kit/util/dos_text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "platform/testing/test_platform.h"

namespace tiva {
namespace {

// Files over in-memory contents that hands out at most `chunk` bytes per
// read, so the reader's buffer refills at every possible place.
class MemoryFiles : public Files {
 public:
  // The transparent comparison lets Open and Exists look up a string_view without building a
  // string first.
  std::map<std::string, std::string, std::less<>> contents;
  std::size_t chunk = 512;
  // Reads fail with this error once `fail_at` bytes have been handed out.
  std::size_t fail_at = std::string::npos;
  // Returned only once fail_at is reached, so a test that sets fail_at must set this too, or the
  // failure carries no error code.
  int read_error = dos_error::kNone;
  // Open adds one and the first Close of a handle takes one off; anything but 0 after a reader is
  // gone means a leaked handle.
  int open_handles = 0;

  // The handle is the index of a new entry in open_, which holds its own copy of the contents and
  // starts at position 0.
  IoValue<FileHandle> Open(std::string_view path, std::uint8_t mode) override {
    last_mode = mode;
    const auto found = contents.find(path);
    if (found == contents.end()) return IoValue<FileHandle>::Fail(dos_error::kFileNotFound);
    open_.push_back(OpenFile{found->second, 0, true});
    ++open_handles;
    return {static_cast<FileHandle>(open_.size() - 1)};
  }
  IoValue<std::size_t> Read(FileHandle file, std::span<std::uint8_t> buffer) override {
    OpenFile& f = open_.at(static_cast<std::size_t>(file));
    if (!f.open) return IoValue<std::size_t>::Fail(dos_error::kInvalidHandle);
    // Tested before the end of the contents, so a position at or past fail_at fails even when no
    // data is left.
    if (f.position >= fail_at) return IoValue<std::size_t>::Fail(read_error);
    // At the end of the contents this is 0, a successful read of nothing rather than an error.
    std::size_t n = std::min({buffer.size(), chunk, f.data.size() - f.position});
    // Stops the position exactly at fail_at, so the bytes before it still arrive. With chunk 4 and
    // fail_at 9 the reads give 4, 4 and 1 bytes, and the fourth fails. The subtraction cannot
    // wrap, because the check above has returned for larger positions.
    if (fail_at != std::string::npos) n = std::min(n, fail_at - f.position);
    std::copy_n(f.data.begin() + static_cast<std::ptrdiff_t>(f.position), n, buffer.begin());
    f.position += n;
    return {n};
  }
  IoResult Close(FileHandle file) override {
    OpenFile& f = open_.at(static_cast<std::size_t>(file));
    if (!f.open) return {dos_error::kInvalidHandle};
    // The entry stays in place but marked closed, so a second Close or a late Read of the same
    // handle gives kInvalidHandle and open_handles is not lowered twice.
    f.open = false;
    --open_handles;
    return {};
  }

  IoValue<FileHandle> Create(std::string_view, std::uint8_t) override { return IoValue<FileHandle>::Fail(5); }
  IoValue<FileHandle> CreateNew(std::string_view, std::uint8_t) override { return IoValue<FileHandle>::Fail(5); }
  IoResult Write(FileHandle, std::span<const std::uint8_t>) override { return {5}; }
  IoResult Seek(FileHandle, std::uint64_t) override { return {5}; }
  IoResult SeekEnd(FileHandle) override { return {5}; }
  IoValue<std::uint64_t> Size(FileHandle) override { return IoValue<std::uint64_t>::Fail(5); }
  IoResult Lock(FileHandle, std::uint64_t, std::uint64_t) override { return {5}; }
  IoResult Unlock(FileHandle, std::uint64_t, std::uint64_t) override { return {5}; }
  IoResult Sync(FileHandle) override { return {5}; }
  IoResult CopyOwnerAndMode(std::string_view, FileHandle) override { return {5}; }
  IoResult Rename(std::string_view, std::string_view) override { return {5}; }
  IoResult SyncDirectory(std::string_view) override { return {5}; }
  bool Exists(std::string_view path) override { return contents.contains(path); }
  IoResult Delete(std::string_view) override { return {5}; }
  IoValue<std::string> CurrentDirectory() override { return {"/"}; }
  IoResult ChangeDirectory(std::string_view) override { return {3}; }
  std::string FullPath(std::string_view path) override { return std::string(path); }
  IoValue<std::string> HostPath(std::string_view path) override { return {std::string(path)}; }
  IoValue<std::string> ProgramPath() override { return {"/quibo"}; }

  // The mode of the latest Open, recorded even when the path is not found.
  std::uint8_t last_mode = 0xFF;

 private:
  struct OpenFile {
    std::string data;
    std::size_t position;
    bool open;
  };
  // Entries are only added, never removed or reused, since handles are indexes into this list.
  std::vector<OpenFile> open_;
};

enum class Op { kLine, kNumber, kNumber16, kEof };

// One read and what it must give: the line text, the number, or for kEof
// whether it is the end (number 1) or not (0).
struct Step {
  Op op;
  std::string text;
  std::int32_t number = 0;
  int error = dos_error::kNone;
};

Step Line(std::string text) { return {Op::kLine, std::move(text)}; }
Step Number(std::int32_t n, int error = dos_error::kNone) { return {Op::kNumber, "", n, error}; }
Step Number16(std::int32_t n, int error = dos_error::kNone) { return {Op::kNumber16, "", n, error}; }
Step AtEnd(bool end) { return {Op::kEof, "", end ? 1 : 0}; }

struct Case {
  std::string name;
  std::string content;
  std::vector<Step> steps;
};

// The literal suffix is needed for the content with a NUL in it: a plain literal converted to a
// string would stop at that byte.
std::vector<Case> ReaderCases() {
  using namespace std::string_literals;
  // 45 characters over the limit; the reader must skip them, or the following step would get them
  // instead of "next".
  const std::string long_line(300, 'x');
  // A number step uses up its whole line: in the control file layout, 100 takes its line end
  // along, 2 is found past the empty line, and "Yes" is the next line. $FFFF is 65535, which fits
  // 32 bits but not 16, hence the error. The literal "5\x1A" is kept apart from "9" because the
  // escape would otherwise take the 9 as another hexadecimal digit.
  return {
      {"CR LF line ends", "one\r\ntwo\r\n", {Line("one"), AtEnd(false), Line("two"), AtEnd(true), Line("")}},
      {"a lone LF ends a line too", "a\nb\r\nc", {Line("a"), Line("b"), Line("c"), AtEnd(true)}},
      {"LF line ends only", "one\ntwo\n", {Line("one"), Line("two"), AtEnd(true), Line("")}},
      {"LF LF is an empty line", "a\n\nb", {Line("a"), Line(""), Line("b")}},
      {"CR alone ends a line", "a\rb\r", {Line("a"), Line("b"), AtEnd(true)}},
      {"CR CR LF is an empty line", "a\r\r\nb", {Line("a"), Line(""), Line("b")}},
      {"LF CR is two line ends", "a\n\rb", {Line("a"), Line(""), Line("b")}},
      {"Ctrl-Z mid-file", "one\r\ntw\x1Ao\r\nthree\r\n", {Line("one"), Line("tw"), AtEnd(true), Line(""), Number(0)}},
      {"Ctrl-Z at a line start", "a\r\n\x1A\r\nb", {Line("a"), AtEnd(true), Line("")}},
      {"empty lines before a number", "\r\n\r\n  \t 42\r\nnext\r\n", {Number(42), Line("next")}},
      {"number at end of file", "", {AtEnd(true), Number(0), Line("")}},
      {"only blanks before the end", "  \r\n\t\r\n", {Number(0), AtEnd(true)}},
      {"number with letters", "12x\r\n", {Number(0, dos_error::kInvalidNumericFormat)}},
      {"negative number", "-5\r\n7", {Number(-5), Number(7), AtEnd(true)}},
      {"plus sign", "+5\r\n", {Number(5)}},
      {"hexadecimal number", "$1F rest of the line\r\nafter", {Number(31), Line("after")}},
      {"rest of the line skipped", "3 4 5\r\n6\r\n", {Number(3), Number(6)}},
      {"a lone LF ends a number's line", "1 x\n2\n3", {Number(1), Number(2), Number(3), AtEnd(true)}},
      {"number without line end", "17", {Number(17), AtEnd(true), Number(0)}},
      {"number ended by Ctrl-Z",
       "5\x1A"
       "9",
       {Number(5), AtEnd(true), Number(0)}},
      {"number too large", "99999999999\r\n", {Number(0, dos_error::kInvalidNumericFormat)}},
      {"lone sign", "-\r\n", {Number(0, dos_error::kInvalidNumericFormat)}},
      {"number of 301 characters", std::string(300, '0') + "1\r\n", {Number(0, dos_error::kInvalidNumericFormat)}},
      {"number of 255 characters", std::string(254, '0') + "1\r\n", {Number(1)}},
      {"line of 300 cut and rest skipped", long_line + "\r\nnext\r\n", {Line(std::string(255, 'x')), Line("next")}},
      {"line of exactly 255", std::string(255, 'y') + "\r\nz", {Line(std::string(255, 'y')), Line("z")}},
      {"code page bytes and NUL kept", "\xE9t\xE9\0!\r\n"s, {Line("\xE9t\xE9\0!"s), AtEnd(true)}},
      {"16-bit range",
       "32767\r\n-32768\r\n32768\r\n-32769\r\n$FFFF\r\n",
       {Number16(32767), Number16(-32768), Number16(0, dos_error::kInvalidNumericFormat),
        Number16(0, dos_error::kInvalidNumericFormat), Number16(0, dos_error::kInvalidNumericFormat)}},
      {"32-bit reader takes 40000", "40000\r\n", {Number(40000)}},
      {"control file layout",
       "Is he in?\r\n100\r\n\r\n2\r\nYes\r\n\r\n1\r\nNo\r\n",
       {Line("Is he in?"), Number(100), Number(2), Line("Yes"), Line(""), Number(1), Line("No"), AtEnd(true)}},
  };
}

// Runs the case's steps; every mismatch names the case, the step and how
// the file was fed.
void RunSteps(DosTextReader& reader, const Case& c, const std::string& feed) {
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const std::string where = c.name + ", step " + std::to_string(i + 1) + ", " + feed;
    switch (step.op) {
      case Op::kLine: {
        // Filled beforehand so that a read at the end of the file must really empty the text.
        Text<> line("stale");
        const IoResult result = reader.ReadLine(line);
        EXPECT_EQ(result.error, step.error) << where;
        EXPECT_EQ(line.str(), step.text) << where;
        break;
      }
      case Op::kNumber: {
        // A value no case expects, so a failed read or one at the end of the file must itself
        // store the 0.
        std::int32_t value = 12345;
        const IoResult result = reader.ReadInteger(value);
        EXPECT_EQ(result.error, step.error) << where;
        EXPECT_EQ(value, step.number) << where;
        break;
      }
      case Op::kNumber16: {
        std::int16_t value = 12345;
        const IoResult result = reader.ReadInteger16(value);
        EXPECT_EQ(result.error, step.error) << where;
        EXPECT_EQ(value, step.number) << where;
        break;
      }
      case Op::kEof:
        EXPECT_EQ(reader.Eof(), step.number != 0) << where;
        break;
    }
  }
}

TEST(DosTextReaderTest, ContentsFedInEveryChunkSize) {
  for (const Case& c : ReaderCases()) {
    // With chunks of 1, the CR and LF of a pair arrive in separate reads; 2 and 3 move the
    // boundaries, and 512 delivers each of these contents whole.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{512}}) {
      MemoryFiles files;
      files.contents["QUIBO.CTL"] = c.content;
      files.chunk = chunk;
      DosTextReader reader(files);
      // Stops here on failure, as the steps would only repeat that no file is open.
      ASSERT_TRUE(reader.Open("QUIBO.CTL").ok()) << c.name;
      RunSteps(reader, c, "chunks of " + std::to_string(chunk));
      EXPECT_TRUE(reader.Close().ok()) << c.name;
      EXPECT_EQ(files.open_handles, 0) << c.name;
    }
  }
}

TEST(DosTextReaderTest, ContentsReadFromARealFile) {
  TestPlatform test;
  TempDir dir;
  for (const Case& c : ReaderCases()) {
    dir.Write("quibo.ctl", c.content);
    DosTextReader reader(test.files);
    // Written in lower case and opened in upper case, so on a case-sensitive host the file layer
    // has to match the name regardless of case.
    ASSERT_TRUE(reader.Open(dir.Path("QUIBO.CTL")).ok()) << c.name;
    RunSteps(reader, c, "real file");
    EXPECT_TRUE(reader.Close().ok()) << c.name;
  }
  DosTextReader reader(test.files);
  EXPECT_EQ(reader.Open(dir.Path("missing.ctl")).error, dos_error::kFileNotFound);
}

TEST(DosTextReaderTest, LongFileCrossesBufferRefills) {
  std::string content;
  // This makes 5780 bytes, many times the 512-byte buffer. The record for 40 starts at offset 500,
  // so the first 512 bytes end between the CR and LF after its number.
  for (int i = 0; i < 400; ++i) content += "line " + std::to_string(i) + "\r\n" + std::to_string(i) + "\r\n";
  MemoryFiles files;
  files.contents["BIG"] = content;
  DosTextReader reader(files);
  ASSERT_TRUE(reader.Open("BIG").ok());
  for (int i = 0; i < 400; ++i) {
    Text<> line;
    std::int32_t value = -1;
    ASSERT_TRUE(reader.ReadLine(line).ok()) << i;
    ASSERT_EQ(line.str(), "line " + std::to_string(i));
    ASSERT_TRUE(reader.ReadInteger(value).ok()) << i;
    ASSERT_EQ(value, i);
  }
  // The last ReadInteger also took its line end, so nothing is left.
  EXPECT_TRUE(reader.Eof());
}

TEST(DosTextReaderTest, OpensForReadingAndReportsAMissingFile) {
  MemoryFiles files;
  files.contents["THERE"] = "x";
  DosTextReader reader(files);
  EXPECT_EQ(reader.Open("MISSING").error, dos_error::kFileNotFound);
  Text<> line;
  EXPECT_EQ(reader.ReadLine(line).error, dos_error::kFileNotOpen);
  std::int32_t value = 0;
  EXPECT_EQ(reader.ReadInteger(value).error, dos_error::kFileNotOpen);
  // Without an open file the reader counts as ended, so a loop that runs until Eof stops.
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.Close().error, dos_error::kFileNotOpen);

  ASSERT_TRUE(reader.Open("THERE").ok());
  // The default mode is kRead | kCompatibility, so this expects kCompatibility to add no bits.
  EXPECT_EQ(files.last_mode, open_mode::kRead);
  EXPECT_TRUE(reader.Close().ok());
  EXPECT_EQ(reader.Close().error, dos_error::kFileNotOpen);
}

TEST(DosTextReaderTest, ReadErrorIsReportedAndKept) {
  MemoryFiles files;
  files.contents["F"] = "first\r\nsecond\r\n";
  files.chunk = 4;
  // The first line takes 7 bytes, so the failure comes after "se" of the second line has been
  // handed out.
  files.fail_at = 9;
  files.read_error = dos_error::kAccessDenied;
  DosTextReader reader(files);
  ASSERT_TRUE(reader.Open("F").ok());
  Text<> line;
  EXPECT_TRUE(reader.ReadLine(line).ok());
  EXPECT_EQ(line.str(), "first");
  EXPECT_EQ(reader.ReadLine(line).error, dos_error::kAccessDenied);
  EXPECT_TRUE(reader.Eof());
  std::int32_t value = 7;
  EXPECT_EQ(reader.ReadInteger(value).error, dos_error::kAccessDenied);
  // The kept error must also replace the 7 with 0.
  EXPECT_EQ(value, 0);
}

TEST(DosTextReaderTest, ClosesItsFileWhenDestroyed) {
  MemoryFiles files;
  files.contents["F"] = "x";
  {
    DosTextReader reader(files);
    ASSERT_TRUE(reader.Open("F").ok());
    ASSERT_TRUE(reader.Open("F").ok());  // reopening closes the first
    // Would be 2 if the second Open had left the first handle open.
    EXPECT_EQ(files.open_handles, 1);
  }
  EXPECT_EQ(files.open_handles, 0);
}

}  // namespace
}  // namespace tiva
