// Feeds arbitrary caller bytes, in reads of sizes the input chooses,
// through the UTF-8 translation of the caller's link (the answer to the
// terminal question first, with "auto"), and checks that every byte that
// came in is worked off and no more bytes come out than it can stand for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/charset_link.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial_port.h"
#include "platform/testing/fake_waiter.h"

namespace {

// A byte that breaks a sequence off gives a "?" and possibly itself; held
// bytes that turn out not to be an answer come out as they went in.
constexpr std::size_t kOutputPerByte = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  tiva::FakeClock clock;
  tiva::FakeWaiter waiter(&clock);
  auto fake = std::make_unique<tiva::FakeSerialPort>();
  tiva::FakeSerialPort& port = *fake;
  // The first byte picks the set and the size of each read.
  const auto charset = (data[0] & 1) != 0 ? tiva::CallerCharset::kAuto : tiva::CallerCharset::kUtf8;
  const std::size_t piece = 1 + (data[0] >> 1) % 16;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t given = std::min(piece, input.size());
  port.incoming = input.substr(0, given);
  tiva::CharsetLink link(std::move(fake), charset, tiva::AnswerWait{&waiter, &clock, nullptr});
  if (link.Init() != tiva::kDriverReady) std::abort();
  std::size_t taken = 0;
  for (;;) {
    while ((link.Status() & tiva::kStatusReceiveReady) != 0) {
      (void)link.Receive();
      ++taken;
    }
    if (!port.incoming.empty()) continue;
    if (given == input.size()) break;
    const std::size_t next = std::min(piece, input.size() - given);
    port.incoming = input.substr(given, next);
    given += next;
  }
  // Whatever is held as the start of a late answer comes out in time.
  clock.AdvanceMilliseconds(tiva::kLateAnswerMs);
  while ((link.Status() & tiva::kStatusReceiveReady) != 0) {
    (void)link.Receive();
    ++taken;
  }
  if (taken > kOutputPerByte * input.size()) std::abort();
  return 0;
}
