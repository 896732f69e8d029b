#include "kit/bbsfiles/drop_file_text.h"

#include <array>
#include <cstdint>

#include "kit/util/dos_error_text.h"

namespace tiva {

namespace {

constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

// Reads what is left of `file` into `content`, at most `limit` bytes plus
// one, so that a file over the limit is seen as such.
IoResult ReadAtMost(Files& files, FileHandle file, std::size_t limit, std::string& content) {
  std::array<std::uint8_t, 4096> buffer{};
  while (content.size() <= limit) {
    const IoValue<std::size_t> read = files.Read(file, buffer);
    if (!read.ok()) return IoResult{read.error};
    if (read.value == 0) break;
    content.append(reinterpret_cast<const char*>(buffer.data()), read.value);
  }
  return IoResult{};
}

}  // namespace

DropFileText ReadDropFileText(Files& files, std::string_view path) {
  DropFileText text;
  const IoValue<FileHandle> file = files.Open(path, kReadMode);
  if (!file.ok()) {
    text.problem = "cannot be read: " + DosErrorText(file.error);
    return text;
  }
  const IoResult read = ReadAtMost(files, file.value, kDropFileMaxBytes, text.content);
  (void)files.Close(file.value);  // only read: a failing close loses nothing
  if (!read.ok()) {
    text.problem = "cannot be read: " + DosErrorText(read.error);
  } else if (text.content.size() > kDropFileMaxBytes) {
    text.problem = "is larger than " + std::to_string(kDropFileMaxBytes) + " bytes, so it is no drop file";
  } else if (text.content.find('\0') != std::string::npos) {
    text.problem = "holds NUL bytes, so it is not a text file";
  }
  if (!text.problem.empty()) text.content.clear();
  return text;
}

std::vector<std::string_view> DropFileLines(std::string_view content) {
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    const std::size_t end = content.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(content);
      break;
    }
    lines.push_back(content.substr(0, end));
    const bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
    content.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

std::string_view TrimmedField(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t");
  return line.substr(first, last - first + 1);
}

}  // namespace tiva
