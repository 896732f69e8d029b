/*
 * Checks trimming, the choice of separator and directory splitting on DOS and host paths.
 */
#include "kit/util/path_text.h"

#include <gtest/gtest.h>

namespace tiva {
namespace {

TEST(PathTextTest, PathWithBackslash) {
  struct Case {
    std::string_view in, out;
  };
  // In the mixed path "/srv/my\\bbs" the leading '/' decides, not the backslash further on.
  const Case cases[] = {
      {"C:\\BBS", "C:\\BBS\\"},
      {" C:\\BBS ", "C:\\BBS\\"},
      {"D:", "D:"},
      {"", ""},
      {"  ", ""},
      {"C:\\DOORS\\", "C:\\DOORS\\"},
      {"/srv/bbs", "/srv/bbs/"},
      {" /srv/bbs ", "/srv/bbs/"},
      {"/srv/my\\bbs", "/srv/my\\bbs/"},
      {"/srv/bbs/", "/srv/bbs/"},
      {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathWithBackslash(c.in), c.out) << c.in;
}

TEST(PathTextTest, DirectoryOfKeepsLongPathsWhole) {
  EXPECT_EQ(DirectoryOf("C:\\DOORS\\Q\\DOOR.EXE"), "C:\\DOORS\\Q\\");
  EXPECT_EQ(DirectoryOf("/opt/quibo/bin/quibo"), "/opt/quibo/bin/");
  EXPECT_EQ(DirectoryOf("quibo"), "");
  const std::string deep = "/" + std::string(300, 'd') + "/quibo";
  // One slash, 300 letters and the closing slash make 302 characters, beyond what a Text could
  // hold.
  EXPECT_EQ(DirectoryOf(deep), deep.substr(0, 302));
}

}  // namespace
}  // namespace tiva
