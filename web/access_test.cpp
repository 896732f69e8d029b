#include "web/access.h"

#include <gtest/gtest.h>

#include <string>

namespace tiva::web {
namespace {

constexpr std::string_view kToken = "0123456789abcdef0123";

TEST(AccessTest, TheTokenDecidesWhatARequestMayDo) {
  struct Case {
    const char* name;
    AccessPolicy policy;
    std::string query;
    std::string authorization;
    Access access;
  };
  const std::string token(kToken);
  const AccessPolicy loopback{token, false, false, false};
  const AccessPolicy away{token, true, false, false};
  const AccessPolicy open_keys{token, false, true, false};
  const AccessPolicy read_only{token, false, false, true};
  const Case cases[] = {
      {"loopback, no token: the board is seen", loopback, "", "", Access::kView},
      {"loopback, token: keys too", loopback, "token=" + token, "", Access::kControl},
      {"loopback, token among others", loopback, "a=1&token=" + token + "&b=2", "", Access::kControl},
      {"loopback, bearer", loopback, "", "Bearer " + token, Access::kControl},
      {"loopback, wrong token", loopback, "token=" + token + "x", "", Access::kView},
      {"away, no token", away, "", "", Access::kRefused},
      {"away, wrong token", away, "token=nope", "Bearer nope", Access::kRefused},
      {"away, a token that only starts right", away, "token=" + token.substr(0, 10), "", Access::kRefused},
      {"away, token", away, "token=" + token, "", Access::kControl},
      {"keys without token", open_keys, "", "", Access::kControl},
      {"read-only, token", read_only, "token=" + token, "", Access::kView},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RequestAccess(c.policy, c.query, c.authorization), c.access) << c.name;
  }
  EXPECT_EQ(RequestAccess({"", true, false, false}, "token=", ""), Access::kRefused) << "an empty token never matches";
}

TEST(AccessTest, AWebSocketMustComeFromThePagesOwnHost) {
  EXPECT_TRUE(OriginAllowed("http://127.0.0.1:8037", "127.0.0.1:8037"));
  EXPECT_TRUE(OriginAllowed("https://bbs.example:443", "bbs.example:443"));
  EXPECT_FALSE(OriginAllowed("http://evil.example", "127.0.0.1:8037"));
  EXPECT_FALSE(OriginAllowed("http://127.0.0.1:8038", "127.0.0.1:8037"));
  EXPECT_FALSE(OriginAllowed("http://127.0.0.1:8037.evil", "127.0.0.1:8037"));
  EXPECT_FALSE(OriginAllowed("", "127.0.0.1:8037"));
  EXPECT_FALSE(OriginAllowed("null", "127.0.0.1:8037"));
  EXPECT_FALSE(OriginAllowed("http://", ""));
}

TEST(AccessTest, RandomTokensAreLongAndDiffer) {
  const std::string a = RandomToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, RandomToken());
}

}  // namespace
}  // namespace tiva::web
