#include "kit/bbsfiles/exclusive_file.h"

#include <cstdint>
#include <span>

#include "kit/bbsfiles/retry_while_held.h"
#include "platform/files.h"

namespace tiva {

namespace {

// Another node holds such a file only for the moment it reads or writes
// it, so short sleeps find it free soon.
constexpr int kRetryWaitMs = 50;

// Refusals that another open of the file causes, and that may therefore
// end by themselves. A file that is not there cannot be held by anyone,
// so a refusal then (a directory that may not be written, say) is final.
bool HeldByOthers(Files& files, std::string_view path, int error) {
  const bool refused = error == dos_error::kAccessDenied || error == dos_error::kSharingViolation;
  return refused && files.Exists(path);
}

IoValue<FileHandle> CreateWhenFree(DoorState& state, std::string_view path) {
  Files& files = *state.platform.files;
  return RetryWhileHeld(
      state, kExclusiveWaitLimitMs, kRetryWaitMs, [&] { return files.Create(path, kExclusiveWriteMode); },
      [&](int error) { return HeldByOthers(files, path, error); });
}

}  // namespace

IoResult ReplaceFileExclusively(DoorState& state, std::string_view path, std::string_view content) {
  Files& files = *state.platform.files;
  const IoValue<FileHandle> file = CreateWhenFree(state, path);
  if (!file.ok()) return {file.error, file.host_error};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
  const IoResult written = files.Write(file.value, std::span<const std::uint8_t>(bytes, content.size()));
  const IoResult closed = files.Close(file.value);
  return written.ok() ? closed : written;
}

}  // namespace tiva
