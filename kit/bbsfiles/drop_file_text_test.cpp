#include "kit/bbsfiles/drop_file_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix_files.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/temp_dir.h"

namespace tiva {
namespace {

using Lines = std::vector<std::string_view>;

TEST(DropFileTextTest, LinesEndInCrLfALoneLfOrALoneCr) {
  struct Case {
    std::string_view content;
    Lines lines;
  };
  // A blank line in the middle is kept as an empty line, while a final line end adds none and
  // empty content has no lines at all.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},     {"a\nb\n", {"a", "b"}}, {"a\nb", {"a", "b"}},
      {"a\r\n\r\nc", {"a", "", "c"}}, {"a\rb\n", {"a", "b"}}, {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DropFileLines(c.content), c.lines) << c.content;
}

TEST(DropFileTextTest, FieldsLoseTheirOuterBlanks) {
  EXPECT_EQ(TrimmedField("  Ann Caller \t"), "Ann Caller");
  EXPECT_EQ(TrimmedField("   "), "");
}

TEST(DropFileTextTest, SpansPointAtEachLinesTextWithoutItsEnd) {
  // CR LF takes offsets 2 and 3; the lone LF at 4 ends an empty line there, so "cd" runs from 5 to
  // 7.
  const std::string_view content = "ab\r\n\ncd";
  const std::vector<LineSpan> spans = DropFileLineSpans(content);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].begin, 0u);
  EXPECT_EQ(spans[0].end, 2u);
  EXPECT_EQ(spans[1].begin, 4u);
  EXPECT_EQ(spans[1].end, 4u);
  EXPECT_EQ(spans[2].begin, 5u);
  EXPECT_EQ(spans[2].end, 7u);
}

TEST(DropFileTextTest, TheFirstBadNumberIsTheProblemAndItsValueIsNotRepeated) {
  DropFileFields fields("12\nsecret\n-3\n");
  EXPECT_EQ(fields.Number(1, 0, 99, "a count"), 12);
  EXPECT_EQ(fields.problem(), "");
  EXPECT_EQ(fields.Number(2, 0, 99, "a count"), 0);
  EXPECT_EQ(fields.Number(3, 0, 99, "a level"), 0);
  EXPECT_EQ(fields.problem(), "has a count line 2 that is not a number from 0 to 99");
  // There are three lines, numbered from 1, so 4 and 0 both fall outside.
  EXPECT_EQ(fields.Text(4), "");
  EXPECT_EQ(fields.Text(0), "");
}

TEST(DropFileTextTest, AnEmptyFileIsNoDropFile) {
  FakeEnvironment environment;
  PosixFiles files(environment);
  TempDir dir;
  dir.Write("DOOR32.SYS", "");
  EXPECT_EQ(ReadDropFileText(files, dir.Path("DOOR32.SYS")).problem, "is empty (0 bytes), so it names no caller");
  dir.Write("DOOR32.SYS", "\n");
  EXPECT_EQ(ReadDropFileText(files, dir.Path("DOOR32.SYS")).problem, "");
}

TEST(DropFileTextTest, SixteenBitValuesAreClamped) {
  EXPECT_EQ(ClampedTo16Bits(-1), 0);
  EXPECT_EQ(ClampedTo16Bits(70000), 0xFFFF);
  EXPECT_EQ(ClampedTo16Bits(300), 300);
}

}  // namespace
}  // namespace tiva
