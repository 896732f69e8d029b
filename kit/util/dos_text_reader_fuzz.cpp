// Reads a file of arbitrary bytes with the DOS text reader, line by line
// and number by number in an order the input chooses, three times: with
// whole reads, with reads of a few bytes, and with a disk that fails after
// some reads. Every read must end and consume, lines stay within 255
// characters, a bad number reads as 0, how the disk hands out the bytes
// changes nothing, and a read error stays for every later read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kit/util/dos_text_reader.h"
#include "platform/posix_files.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/temp_dir.h"

namespace {

constexpr int kReadFault = 162;  // a hardware failure, as DOS reports it

// The real files, handing out at most `piece` bytes a read (0: as asked)
// and failing every read after the first `good_reads` (negative: never).
class DiskFiles : public tiva::PosixFiles {
 public:
  explicit DiskFiles(const tiva::Environment& environment) : PosixFiles(environment) {}

  tiva::IoValue<std::size_t> Read(tiva::FileHandle file, std::span<std::uint8_t> buffer) override {
    if (good_reads >= 0 && reads++ >= good_reads) return tiva::IoValue<std::size_t>::Fail(kReadFault);
    if (piece != 0) buffer = buffer.first(std::min(piece, buffer.size()));
    return PosixFiles::Read(file, buffer);
  }

  std::size_t piece = 0;
  int good_reads = -1;
  int reads = 0;
};

enum class Op { kLine, kInteger, kInteger16 };

// What one read gave.
struct Outcome {
  Op op;
  int error;
  std::string text;
  std::int32_t value;
  bool eof_after;
  bool operator==(const Outcome&) const = default;
};

Outcome Perform(tiva::DosTextReader& reader, Op op) {
  Outcome out{op, tiva::dos_error::kNone, {}, 0, false};
  switch (op) {
    case Op::kLine: {
      tiva::Text<> line;
      out.error = reader.ReadLine(line).error;
      if (line.size() > 255) std::abort();
      out.text = line.str();
      break;
    }
    case Op::kInteger:
      out.error = reader.ReadInteger(out.value).error;
      break;
    case Op::kInteger16: {
      std::int16_t value = 0;
      out.error = reader.ReadInteger16(value).error;
      out.value = value;
      break;
    }
  }
  if (out.error == tiva::dos_error::kInvalidNumericFormat && out.value != 0) std::abort();
  out.eof_after = reader.Eof();
  return out;
}

// Reads the file to its end with the ops `script` picks in turn.
std::vector<Outcome> ReadAll(tiva::Files& files, const std::string& path, std::uint32_t script, std::size_t size) {
  tiva::DosTextReader reader(files);
  if (!reader.Open(path).ok()) std::abort();
  std::vector<Outcome> outcomes;
  while (!reader.Eof()) {
    // Short of the end, every read takes at least a byte.
    if (outcomes.size() >= size) std::abort();
    script = script * 1103515245u + 12345u;
    outcomes.push_back(Perform(reader, static_cast<Op>((script >> 16) % 3)));
    const int error = outcomes.back().error;
    if (error != tiva::dos_error::kNone && error != tiva::dos_error::kInvalidNumericFormat) break;
  }
  if (!reader.Close().ok()) std::abort();
  if (reader.Close().error != tiva::dos_error::kFileNotOpen) std::abort();
  return outcomes;
}

// After a read error, every read reports it and the file counts as ended.
void CheckErrorSticks(tiva::Files& files, const std::string& path) {
  tiva::DosTextReader reader(files);
  if (!reader.Open(path).ok()) std::abort();
  bool failed = false;
  for (int n = 0; n < 64 && !failed; ++n) {
    tiva::Text<> line;
    failed = reader.ReadLine(line).error == kReadFault;
  }
  if (!failed) return;  // the file ended before the disk failed
  for (const Op op : {Op::kLine, Op::kInteger, Op::kInteger16}) {
    if (!reader.Eof() || Perform(reader, op).error != kReadFault) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const tiva::TempDir dir;
  const std::size_t piece = (data[0] & 0x1F) + 1;
  const int good_reads = data[0] >> 5;
  const std::uint32_t script = data[1] | static_cast<std::uint32_t>(data[2]) << 8;
  const std::string_view contents(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string path = dir.Path("FUZZ.TXT");
  dir.Write("FUZZ.TXT", contents);

  tiva::FakeEnvironment environment;
  DiskFiles whole(environment);
  DiskFiles pieces(environment);
  pieces.piece = piece;
  if (ReadAll(whole, path, script, contents.size()) != ReadAll(pieces, path, script, contents.size())) std::abort();

  DiskFiles failing(environment);
  failing.piece = piece;
  failing.good_reads = good_reads;
  CheckErrorSticks(failing, path);
  return 0;
}
