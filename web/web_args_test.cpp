#include "web/web_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace tiva::web {
namespace {

WebArgs Parse(std::vector<std::string_view> args) { return ParseWebArgs(args); }

TEST(WebArgsTest, ReadsTheBoardAndItsRules) {
  const WebArgs args = Parse({"--node", "1:s:k:f", "--listen", "0.0.0.0:0", "--token", "0123456789abcdefXYZ",
                              "--read-only", "--system", "/bbs/RA"});
  EXPECT_EQ(args.error, "");
  EXPECT_EQ(args.listen, "0.0.0.0:0");
  EXPECT_EQ(args.token, "0123456789abcdefXYZ");
  EXPECT_TRUE(args.token_given);
  EXPECT_TRUE(args.read_only);
  EXPECT_EQ(args.board.system, "/bbs/RA");
  EXPECT_EQ(Parse({"--node", "1:s:k:f"}).listen, "127.0.0.1:8037") << "the loopback address unless told";
}

TEST(WebArgsTest, WrongWordsAreRefusedWithTheReason) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{}, "at least one node"},
      {{"--node", "1:s:k:f", "--listen", "nowhere"}, "not ADDRESS:PORT"},
      {{"--node", "1:s:k:f", "--listen", "1.2.3.4:70000"}, "not ADDRESS:PORT"},
      {{"--node", "1:s:k:f", "--token", "short"}, "at least 16"},
      {{"--node", "1:s:k:f", "--token", "0123456789abcdef&x"}, "letters and digits"},
      {{"--node", "1:s:k:f", "--token-file", "/nonexistent/token"}, "cannot be read"},
      {{"--node", "1:s:k:f", "--bogus"}, "unknown argument"},
      {{"--node", "1:s:k:f", "--listen"}, "needs a value"},
  };
  for (const auto& [args, reason] : cases) {
    const WebArgs parsed = Parse(args);
    EXPECT_NE(parsed.error.find(reason), std::string::npos) << reason << ": " << parsed.error;
  }
  EXPECT_EQ(Parse({"--bogus", "--help"}).error, "") << "--help wins";
}

TEST(WebArgsTest, TheTokenMayComeFromAFile) {
  TempDir dir;
  dir.Write("token", "0123456789abcdef0123\r\n");
  const WebArgs args = Parse({"--node", "1:s:k:f", "--token-file", dir.Path("token")});
  EXPECT_EQ(args.error, "");
  EXPECT_EQ(args.token, "0123456789abcdef0123");
}

TEST(WebArgsTest, OnlyLoopbackAddressesCountAsLoopback) {
  EXPECT_TRUE(ListensOnLoopback("127.0.0.1:8037"));
  EXPECT_TRUE(ListensOnLoopback("127.1.2.3:0"));
  EXPECT_TRUE(ListensOnLoopback("localhost:80"));
  EXPECT_TRUE(ListensOnLoopback("[::1]:80"));
  EXPECT_FALSE(ListensOnLoopback("0.0.0.0:8037"));
  EXPECT_FALSE(ListensOnLoopback("192.168.1.2:8037"));
  EXPECT_FALSE(ListensOnLoopback("127.evil.example:80"));
}

}  // namespace
}  // namespace tiva::web
