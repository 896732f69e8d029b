#include "kit/bbsfiles/drop_file_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiva {
namespace {

using Lines = std::vector<std::string_view>;

TEST(DropFileTextTest, LinesEndInCrLfALoneLfOrALoneCr) {
  struct Case {
    std::string_view content;
    Lines lines;
  };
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

}  // namespace
}  // namespace tiva
