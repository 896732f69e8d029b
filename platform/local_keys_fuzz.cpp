// Feeds arbitrary bytes to the TIVA_LOCAL_KEYS reader, once as a file read
// whole and once through a FIFO in writes of sizes the input chooses.
// Keys come out well-formed and no more of them than bytes; with no time
// passing between the writes, the FIFO gives exactly the keys of the file
// (a sequence split between two writes is still one key); and once the
// writer has gone, the FIFO is not left readable for ever.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_keys.h"
#include "platform/testing/temp_dir.h"

namespace {

constexpr std::uint8_t kTimePasses = 0x80;  // between writes, some milliseconds go by
constexpr std::int64_t kStartMs = 1000;

const tiva::TempDir& Dir() {
  static const tiva::TempDir dir;
  static const bool made = [] {
    if (mkfifo(dir.Path("keys.fifo").c_str(), 0600) != 0) std::abort();
    return true;
  }();
  (void)made;
  return dir;
}

bool Readable(tiva::Keyboard& keyboard) {
  std::vector<int> fds;
  keyboard.AddWakeDescriptors(fds);
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (const int fd : fds) polled.push_back(pollfd{fd, POLLIN, 0});
  return poll(polled.data(), polled.size(), 0) > 0;
}

// Every key that can be had now, whether decoded already or still in the
// kernel's buffer.
void Drain(tiva::Keyboard& keyboard, std::vector<tiva::Key>& keys, std::size_t bound) {
  for (std::size_t rounds = 0;; ++rounds) {
    if (rounds > bound) std::abort();  // readable without ever giving anything
    if (keyboard.KeyWaiting()) {
      const tiva::Key key = keyboard.ReadKey();
      if (key.ch == 0 && key.scan == 0) std::abort();
      keys.push_back(key);
    } else if (!Readable(keyboard)) {
      return;
    }
  }
}

std::vector<tiva::Key> FromFile(std::string_view bytes) {
  Dir().Write("keys.txt", bytes);
  tiva::LocalKeysKeyboard::Opened opened = tiva::LocalKeysKeyboard::Open(Dir().Path("keys.txt"));
  if (!opened.keyboard) std::abort();
  std::vector<tiva::Key> keys;
  Drain(*opened.keyboard, keys, 2 * bytes.size() + 2);
  if (opened.keyboard->ReadKey() != tiva::Key{} || opened.keyboard->ShiftFlags() != 0) std::abort();
  return keys;
}

std::vector<tiva::Key> FromFifo(std::string_view bytes, std::uint8_t options, std::uint32_t split) {
  std::int64_t now_ms = kStartMs;
  tiva::LocalKeysKeyboard::Opened opened =
      tiva::LocalKeysKeyboard::Open(Dir().Path("keys.fifo"), [&now_ms] { return now_ms; });
  if (!opened.keyboard) std::abort();
  const int writer = open(Dir().Path("keys.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) std::abort();
  std::vector<tiva::Key> keys;
  const std::size_t bound = 2 * bytes.size() + 2;
  for (std::size_t at = 0; at < bytes.size();) {
    split = split * 1103515245u + 12345u;
    const std::string_view piece = bytes.substr(at, 1 + (split >> 16) % 96);
    if (write(writer, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) std::abort();
    at += piece.size();
    if ((options & kTimePasses) != 0) now_ms += (split >> 8) % 100;
    Drain(*opened.keyboard, keys, bound);
  }
  close(writer);
  now_ms += tiva::kEscapeTimeoutMs;
  Drain(*opened.keyboard, keys, bound);
  // The keyboard holds the FIFO open for writing too, so a writer that has
  // gone leaves nothing to read: the door's poll would spin otherwise.
  if (Readable(*opened.keyboard)) std::abort();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t options = data[0];
  const std::uint32_t split = data[1] | 1u;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::vector<tiva::Key> file_keys = FromFile(bytes);
  if (file_keys.size() > bytes.size()) std::abort();
  const std::vector<tiva::Key> fifo_keys = FromFifo(bytes, options, split);
  if (fifo_keys.size() > bytes.size()) std::abort();
  if ((options & kTimePasses) == 0 && fifo_keys != file_keys) std::abort();
  return 0;
}
