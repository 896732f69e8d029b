#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(AsciiCaseTest, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case kCases[] = {
      {"Config.RA", "CONFIG.RA", true},
      {"exitinfo.bbs", "EXITINFO.BBS", true},
      {"", "", true},
      {"A", "AB", false},
      {"[", "{", false},  // 5Bh and 7Bh differ by 20h but are not letters
      {"@", "`", false},
      {"\204A", "\216a", false},  // PC letters above 127 are compared as they are
      {"\x84", "\x84", true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.equal, EqualsIgnoringCase(c.a, c.b)) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

}  // namespace
}  // namespace tiva
