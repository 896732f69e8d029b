#include "kit/bbsfiles/shared_records.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kit/bbsfiles/record_file.h"
#include "kit/bbsfiles/record_hold.h"
#include "kit/core/program_end.h"

namespace tiva {

namespace {

// Every node has the file open at once; records, not opens, are held.
constexpr std::uint8_t kSharedMode = open_mode::kReadWrite | open_mode::kDenyNone;

// Holds one record's bytes for as long as it lives, ending included.
class HeldRecord {
 public:
  HeldRecord(DoorState& state, FileHandle file, std::uint64_t offset, std::uint64_t length)
      : state_(state), file_(file), offset_(offset), length_(length), held_(HoldRange(state, file, offset, length)) {}
  ~HeldRecord() {
    if (held_) ReleaseRange(state_, file_, offset_, length_);
  }
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;

 private:
  DoorState& state_;
  FileHandle file_;
  std::uint64_t offset_;
  std::uint64_t length_;
  bool held_;
};

}  // namespace

SharedRecords::SharedRecords(DoorState& state, std::string path, std::size_t record_size)
    : state_(state), path_(std::move(path)), record_size_(std::max<std::size_t>(record_size, 1)) {
  Files& files = *state.platform.files;
  IoValue<FileHandle> opened = files.Open(path_, kSharedMode);
  // Two nodes may make the file at once: whichever comes second opens the
  // other's.
  if (!opened.ok() && opened.error == dos_error::kFileNotFound) opened = files.CreateNew(path_, kSharedMode);
  if (!opened.ok() && opened.error == dos_error::kAccessDenied) opened = files.Open(path_, kSharedMode);
  if (!opened.ok()) RunError(opened.error, path_);
  file_ = opened.value;
}

SharedRecords::~SharedRecords() {
  if (file_ >= 0) (void)state_.platform.files->Close(file_);
}

void SharedRecords::Fail(int error) {
  // Given back before the ending, and only once.
  const FileHandle file = file_;
  file_ = -1;
  FailAfterClose(*state_.platform.files, file, error, path_);
}

std::uint32_t SharedRecords::Count() {
  const IoValue<std::uint64_t> size = state_.platform.files->Size(file_);
  if (!size.ok()) Fail(size.error);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(size.value / record_size_, UINT32_MAX));
}

bool SharedRecords::ReadUnheld(std::uint32_t index, std::span<std::uint8_t> record) {
  Files& files = *state_.platform.files;
  if (const IoResult sought = files.Seek(file_, OffsetOf(index)); !sought.ok()) Fail(sought.error);
  std::vector<std::uint8_t> bytes(record_size_);
  const IoValue<std::size_t> read = ReadFully(files, file_, bytes);
  if (!read.ok()) Fail(read.error);
  if (read.value < record_size_) return false;
  std::copy_n(bytes.begin(), std::min(record.size(), bytes.size()), record.begin());
  return true;
}

void SharedRecords::WriteUnheld(std::uint32_t index, std::span<const std::uint8_t> record) {
  Files& files = *state_.platform.files;
  std::vector<std::uint8_t> bytes(record_size_);
  std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
  if (const IoResult sought = files.Seek(file_, OffsetOf(index)); !sought.ok()) Fail(sought.error);
  if (const IoResult written = files.Write(file_, bytes); !written.ok()) Fail(written.error);
}

bool SharedRecords::Read(std::uint32_t index, std::span<std::uint8_t> record) {
  const HeldRecord held(state_, file_, OffsetOf(index), record_size_);
  return ReadUnheld(index, record);
}

void SharedRecords::Write(std::uint32_t index, std::span<const std::uint8_t> record) {
  const HeldRecord held(state_, file_, OffsetOf(index), record_size_);
  WriteUnheld(index, record);
}

void SharedRecords::Update(std::uint32_t index, const std::function<void(std::span<std::uint8_t>)>& change) {
  const HeldRecord held(state_, file_, OffsetOf(index), record_size_);
  std::vector<std::uint8_t> record(record_size_, 0);
  (void)ReadUnheld(index, record);  // past the end it stays zeros
  change(record);
  WriteUnheld(index, record);
}

}  // namespace tiva
