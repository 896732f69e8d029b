#include "kit/text/code_info_files.h"

#include <span>
#include <string>

#include "kit/util/byte_order.h"
#include "kit/util/text_utils.h"
#include "platform/files.h"

namespace tiva {

namespace {

// Read access; the BBS on another node may read these too but must not
// change them halfway through our read.
constexpr std::uint8_t kInfoOpenMode = open_mode::kRead | open_mode::kDenyWrite;

// An open file that is closed on every way out, a program end included.
class InfoFile {
 public:
  InfoFile(Files& files, const std::string& path) : files_(files) {
    const IoValue<FileHandle> opened = files_.Open(path, kInfoOpenMode);
    open_ = opened.ok();
    handle_ = opened.value;
  }
  InfoFile(const InfoFile&) = delete;
  InfoFile& operator=(const InfoFile&) = delete;
  ~InfoFile() {
    if (open_) (void)files_.Close(handle_);  // nothing was written, so nothing to lose
  }

  bool open() const { return open_; }
  FileHandle handle() const { return handle_; }

  // Reads until `buffer` is full or the file ends; the bytes read.
  std::size_t ReadUpTo(std::span<std::uint8_t> buffer) {
    std::size_t got = 0;
    while (got < buffer.size()) {
      const IoValue<std::size_t> read = files_.Read(handle_, buffer.subspan(got));
      if (!read.ok() || read.value == 0) break;
      got += read.value;
    }
    return got;
  }

 private:
  Files& files_;
  FileHandle handle_ = -1;
  bool open_ = false;
};

std::string InInfoFilesDir(const DoorState& state, std::string_view name) {
  return WithBackslash(state.files.ConfigRa.InfoFilesDir()).str() + std::string(name);
}

std::uint16_t NumberAt(std::span<const std::uint8_t> bytes, std::size_t got, std::size_t offset) {
  if (got < offset + 2) return 0;
  return GetU16(bytes.data() + offset);
}

// Group g is record g - 1; false unless that record is there whole.
bool ReadGroupRecord(Files& files, InfoFile& file, std::uint16_t group, RecordImage<kGroupRecordSize>& record) {
  const std::uint64_t offset = static_cast<std::uint64_t>(group - 1) * kGroupRecordSize;
  if (!files.Seek(file.handle(), offset).ok()) return false;
  return file.ReadUpTo(record.Bytes()) == kGroupRecordSize;
}

}  // namespace

std::optional<MsgInfoCounts> ReadMsgInfo(DoorState& state) {
  InfoFile file(*state.platform.files, InInfoFilesDir(state, kMsgInfoName));
  if (!file.open()) return std::nullopt;
  std::array<std::uint8_t, kMsgInfoReadSize> bytes{};
  const std::size_t got = file.ReadUpTo(bytes);
  return MsgInfoCounts{NumberAt(bytes, got, 0), NumberAt(bytes, got, 2), NumberAt(bytes, got, 4)};
}

std::optional<std::uint64_t> UserRecordCount(DoorState& state) {
  Files& files = *state.platform.files;
  InfoFile file(files, InInfoFilesDir(state, kUsersName));
  if (!file.open()) return std::nullopt;
  const IoValue<std::uint64_t> size = files.Size(file.handle());
  if (!size.ok()) return std::nullopt;
  return size.value / kUserRecordSize;
}

Text<> GroupName(DoorState& state, std::string_view file_name, std::uint16_t group) {
  if (group == 0) return {};
  Files& files = *state.platform.files;
  const std::string name(file_name);
  // The node's own copy, when there is one, is the one that answers.
  std::optional<InfoFile> file;
  file.emplace(files, state.files.CurrentDir + name);
  if (!file->open()) file.emplace(files, state.files.SystemDir + name);
  if (!file->open()) return {};
  RecordImage<kGroupRecordSize> record;
  if (!ReadGroupRecord(files, *file, group, record)) return {};
  return record.TextAt(group_field::kName);
}

}  // namespace tiva
