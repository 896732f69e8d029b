// Whatever a page sends (and any query string or Authorization header) is
// read without a crash, and a node message
// made of it never carries a control code but its closing Ctrl-A and CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/node_message_writer.h"
#include "web/access.h"
#include "web/page_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The token rules read the query string and the Authorization header.
  (void)tiva::web::RequestAccess({"0123456789abcdef", true, false, false}, input, input);
  const tiva::web::PageMessage message = tiva::web::ParsePageMessage(input);
  if (message.kind == tiva::web::PageMessage::Kind::kKeys && message.text.size() > tiva::web::kKeysMax) std::abort();
  std::string error;
  const std::string bytes = tiva::board::NodeMessageBytes(
      message.kind == tiva::web::PageMessage::Kind::kSend ? std::string_view(message.text) : input, error);
  if (!bytes.empty()) {
    if (!bytes.ends_with("\x01\r\n")) std::abort();
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
      if (static_cast<unsigned char>(bytes[i]) < 0x20 || bytes[i] == 0x7F) std::abort();
    }
  }
  return 0;
}
