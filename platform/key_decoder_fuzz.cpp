// Feeds arbitrary bytes to the key decoder, with a silence after every NUL
// byte of the input, and checks that what comes out are well-formed keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tiva::KeyDecoder decoder;
  std::vector<tiva::Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      decoder.Timeout(keys);
    } else {
      decoder.Feed(data[i], keys);
    }
  }
  decoder.Timeout(keys);
  // One key per byte at most (ESC [ and its timeout give two for two).
  if (keys.size() > size) std::abort();
  for (const tiva::Key& key : keys) {
    if (key.ch == 0 && key.scan == 0) std::abort();
  }
  if (decoder.Pending()) std::abort();
  return 0;
}
