// page_message.h — what the page sends over its WebSocket: keys for a
// node, or a node message to leave. Outside input: anything else, however
// malformed or large, is an error message and nothing more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tiva::web {

// Larger messages are refused unread.
inline constexpr std::size_t kPageMessageMax = 4096;
// The most key bytes one message carries: one write to the door's FIFO.
inline constexpr std::size_t kKeysMax = 256;

struct PageMessage {
  enum class Kind { kError, kKeys, kSend };
  Kind kind = Kind::kError;
  int node = 0;
  std::string text;   // kKeys: the bytes for the FIFO; kSend: the message (UTF-8)
  std::string error;  // kError: why
};

// {"type":"keys","node":N,"keys":"..."}: the keys as the terminal sends
// them (the characters U+0000..U+00FF stand for one byte each).
// {"type":"send","node":N,"text":"..."}: a node message.
PageMessage ParsePageMessage(std::string_view json);

}  // namespace tiva::web
