#include "kit/bbsfiles/record_file.h"

#include <algorithm>

#include "kit/core/program_end.h"

namespace tiva {

namespace {

// The handle is given back before the program ends, so that the exit
// handler can still open the same file.
[[noreturn]] void FailAfterClose(Files& files, FileHandle file, int error) {
  (void)files.Close(file);
  RunError(error);
}

}  // namespace

void ReadRecordAndClose(Files& files, FileHandle file, std::span<std::uint8_t> image) {
  std::size_t filled = 0;
  // A read may deliver less than asked without being at the end.
  while (filled < image.size()) {
    const IoValue<std::size_t> got = files.Read(file, image.subspan(filled));
    if (!got.ok()) FailAfterClose(files, file, got.error);
    if (got.value == 0) break;
    filled += std::min(got.value, image.size() - filled);
  }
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
