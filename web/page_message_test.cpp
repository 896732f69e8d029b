#include "web/page_message.h"

#include <gtest/gtest.h>

#include <string>

namespace tiva::web {
namespace {

using Kind = PageMessage::Kind;

TEST(PageMessageTest, KeysAndNodeMessagesAreReadAndEverythingElseIsAnError) {
  struct Case {
    std::string json;
    Kind kind;
    int node;
    std::string text_or_error;
  };
  const Case cases[] = {
      {R"({"type":"keys","node":1,"keys":"\u001bs50\r"})", Kind::kKeys, 1, "\x1bs50\r"},
      {R"({"type":"keys","node":255,"keys":"\u00e9"})", Kind::kKeys, 255, "\xe9"},        // one byte
      {R"({"type":"send","node":2,"text":"caf\u00e9"})", Kind::kSend, 2, "caf\xc3\xa9"},  // UTF-8
      {R"({"type":"keys","node":1,"keys":"\u20ac"})", Kind::kError, 0, "outside"},
      {R"({"type":"keys","node":1,"keys":""})", Kind::kError, 0, "no keys"},
      {R"({"type":"keys","node":1,"keys":")" + std::string(kKeysMax + 1, 'a') + "\"}", Kind::kError, 0, "too many"},
      {R"({"type":"keys","node":0,"keys":"a"})", Kind::kError, 0, "no such node"},
      {R"({"type":"keys","node":256,"keys":"a"})", Kind::kError, 0, "no such node"},
      {R"({"type":"keys","node":1.5,"keys":"a"})", Kind::kError, 0, "no node"},
      {R"({"type":"keys","node":"1","keys":"a"})", Kind::kError, 0, "no node"},
      {R"({"type":"keys","node":1,"keys":7})", Kind::kError, 0, "no keys"},
      {R"({"type":"send","node":1})", Kind::kError, 0, "no text"},
      {R"({"type":"shell","node":1})", Kind::kError, 0, "unknown type"},
      {R"({"type":3,"node":1})", Kind::kError, 0, "no type"},
      {R"([1,2,3])", Kind::kError, 0, "not a JSON object"},
      {"{\"type\":\"keys\"", Kind::kError, 0, "not a JSON object"},
      {"\xff\xfe", Kind::kError, 0, "not a JSON object"},
      {"", Kind::kError, 0, "not a JSON object"},
      {std::string(kPageMessageMax + 1, ' '), Kind::kError, 0, "too large"},
  };
  for (const Case& c : cases) {
    const PageMessage message = ParsePageMessage(c.json);
    EXPECT_EQ(message.kind, c.kind) << c.json;
    if (c.kind == Kind::kError) {
      EXPECT_NE(message.error.find(c.text_or_error), std::string::npos) << c.json << ": " << message.error;
    } else {
      EXPECT_EQ(message.node, c.node) << c.json;
      EXPECT_EQ(message.text, c.text_or_error) << c.json;
    }
  }
}

}  // namespace
}  // namespace tiva::web
