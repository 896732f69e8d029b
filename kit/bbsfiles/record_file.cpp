#include "kit/bbsfiles/record_file.h"

#include <algorithm>

#include "kit/core/program_end.h"

namespace tiva {

void FailAfterClose(Files& files, FileHandle file, int error) {
  (void)files.Close(file);
  RunError(error);
}

IoValue<std::size_t> ReadFully(Files& files, FileHandle file, std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  // A read may deliver less than asked without being at the end.
  while (filled < buffer.size()) {
    const IoValue<std::size_t> got = files.Read(file, buffer.subspan(filled));
    if (!got.ok()) return got;
    if (got.value == 0) break;
    filled += std::min(got.value, buffer.size() - filled);
  }
  return {filled};
}

void ReadRecordAndClose(Files& files, FileHandle file, std::span<std::uint8_t> image) {
  const IoValue<std::size_t> read = ReadFully(files, file, image);
  if (!read.ok()) FailAfterClose(files, file, read.error);
  const IoResult closed = files.Close(file);
  if (!closed.ok()) RunError(closed.error);
}

void WriteRecordAndClose(Files& files, FileHandle file, std::span<const std::uint8_t> image) {
  const IoResult sought = files.Seek(file, 0);
  if (!sought.ok()) FailAfterClose(files, file, sought.error);
  const IoResult written = files.Write(file, image);
  if (!written.ok()) FailAfterClose(files, file, written.error);
  const IoResult closed = files.Close(file);
  if (!closed.ok()) RunError(closed.error);
}

}  // namespace tiva
