#include "web/page_message.h"

#include <nlohmann/json.hpp>

#include "board/board_args.h"
#include "platform/utf8_decoder.h"

namespace tiva::web {

namespace {

PageMessage Error(std::string why) {
  PageMessage message;
  message.error = std::move(why);
  return message;
}

// The bytes the characters U+0000..U+00FF of UTF-8 `text` stand for;
// false when another character is there.
bool KeyBytes(std::string_view text, std::string& bytes) {
  Utf8Decoder decoder;
  std::u32string codes;
  for (const char ch : text) decoder.Feed(static_cast<std::uint8_t>(ch), codes);
  for (const char32_t code : codes) {
    if (code > 0xFF) return false;
    bytes += static_cast<char>(code);
  }
  return true;
}

}  // namespace

PageMessage ParsePageMessage(std::string_view json) {
  if (json.size() > kPageMessageMax) return Error("message too large");
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Error("not a JSON object");
  const auto type = parsed.find("type");
  const auto node = parsed.find("node");
  if (type == parsed.end() || !type->is_string()) return Error("no type");
  if (node == parsed.end() || !node->is_number_integer()) return Error("no node");
  const auto number = node->get<long long>();
  if (number < 1 || number > board::kMaxNode) return Error("no such node");
  PageMessage message;
  message.node = static_cast<int>(number);
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "keys") {
    const auto keys = parsed.find("keys");
    if (keys == parsed.end() || !keys->is_string()) return Error("no keys");
    if (!KeyBytes(keys->get_ref<const std::string&>(), message.text)) return Error("keys outside U+0000..U+00FF");
    if (message.text.empty() || message.text.size() > kKeysMax) return Error("no keys, or too many at once");
    message.kind = PageMessage::Kind::kKeys;
  } else if (kind == "send") {
    const auto text = parsed.find("text");
    if (text == parsed.end() || !text->is_string()) return Error("no text");
    message.text = text->get<std::string>();
    message.kind = PageMessage::Kind::kSend;
  } else {
    return Error("unknown type");
  }
  return message;
}

}  // namespace tiva::web
