#include "kit/bbsfiles/record_file.h"

#include <algorithm>

#include "kit/core/program_end.h"

namespace tiva {

void FailAfterClose(Files& files, FileHandle file, int error, std::string_view name) {
  (void)files.Close(file);
  RunError(error, name);
}

IoValue<std::size_t> ReadFully(Files& files, FileHandle file, std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  // A read may deliver less than asked without being at the end.
  while (filled < buffer.size()) {
    const IoValue<std::size_t> got = files.Read(file, buffer.subspan(filled));
    if (!got.ok()) return got;
    // Zero bytes without an error is the end of the file, which leaves a short count and no
    // failure.
    if (got.value == 0) break;
    // Capped so that filled cannot pass the buffer's end and subspan stays in range.
    filled += std::min(got.value, buffer.size() - filled);
  }
  return {filled};
}

void ReadRecordAndClose(Files& files, FileHandle file, std::span<std::uint8_t> image, std::string_view name) {
  const IoValue<std::size_t> read = ReadFully(files, file, image);
  if (!read.ok()) FailAfterClose(files, file, read.error, name);
  const IoResult closed = files.Close(file);
  // The close has already been tried, so this goes straight to RunError.
  if (!closed.ok()) RunError(closed.error, name);
}

}  // namespace tiva
