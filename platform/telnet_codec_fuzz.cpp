// Feeds arbitrary bytes to the Telnet decoder and the encoder: no crash,
// and every output stays within a fixed multiple of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  tiva::TelnetCodec codec;
  std::string data;
  std::string reply;
  std::string encoded;
  codec.Start(reply);
  const std::size_t opening = reply.size();
  for (std::size_t i = 0; i < size; ++i) {
    codec.Receive(bytes[i], data, reply);
    codec.Encode(bytes[i], encoded);
  }
  // A received byte gives at most one data byte; an option command (three
  // bytes) gives at most one three-byte answer; a sent byte at most three.
  if (data.size() > size || reply.size() - opening > size || encoded.size() > 3 * size) std::abort();
  return 0;
}
