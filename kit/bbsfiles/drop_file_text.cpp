#include "kit/bbsfiles/drop_file_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "kit/util/dos_error_text.h"
#include "kit/util/text_utils.h"

namespace tiva {

namespace {

// Keeps other programs from changing the file between two reads.
constexpr std::uint8_t kReadMode = open_mode::kRead | open_mode::kDenyWrite;

// Reads what is left of `file` into `content`, at most `limit` bytes plus
// one, so that a file over the limit is seen as such.
IoResult ReadAtMost(Files& files, FileHandle file, std::size_t limit, std::string& content) {
  std::array<std::uint8_t, 4096> buffer{};
  // Content of exactly `limit` bytes is read once more to learn whether anything follows. With a
  // limit of 65536, the last read can bring the content to at most 69632 bytes.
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
  } else if (text.content.empty()) {
    text.problem = "is empty (0 bytes), so it names no caller";
  } else if (text.content.size() > kDropFileMaxBytes) {
    text.problem = "is larger than " + std::to_string(kDropFileMaxBytes) + " bytes, so it is no drop file";
  } else if (text.content.find('\0') != std::string::npos) {
    text.problem = "holds NUL bytes, so it is not a text file";
  }
  if (!text.problem.empty()) text.content.clear();
  return text;
}

std::vector<LineSpan> DropFileLineSpans(std::string_view content) {
  std::vector<LineSpan> spans;
  std::size_t at = 0;
  while (at < content.size()) {
    // Without a further line end the search gives npos, which min turns into the content's size.
    const std::size_t end = std::min(content.find_first_of("\r\n", at), content.size());
    spans.push_back({at, end});
    if (end == content.size()) break;
    // CR LF must count as one end, or each such line would be followed by an empty one. In
    // "a\r\n\r\nc" the spans are 0-1, 3-3 and 5-6.
    const bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
    at = end + (crlf ? 2 : 1);
  }
  return spans;
}

std::vector<std::string_view> DropFileLines(std::string_view content) {
  std::vector<std::string_view> lines;
  for (const LineSpan& span : DropFileLineSpans(content))
    lines.push_back(content.substr(span.begin, span.end - span.begin));
  return lines;
}

std::string_view TrimmedField(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  // A blank line has to leave here, as the length below needs a first character.
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t");
  return line.substr(first, last - first + 1);
}

std::string_view DropFileFields::Text(std::size_t line) const {
  return line >= 1 && line <= lines_.size() ? TrimmedField(lines_[line - 1]) : std::string_view();
}

std::int32_t DropFileFields::Number(std::size_t line, std::int32_t low, std::int32_t high, std::string_view what) {
  std::int32_t value = 0;
  // Once a problem is kept, later calls return `low` unread, so results count only while problem()
  // is empty.
  if (!problem_.empty()) return low;
  if (!ParseInteger(Text(line), value) || value < low || value > high) {
    problem_ = "has " + std::string(what) + " line " + std::to_string(line) + " that is not a number from " +
               std::to_string(low) + " to " + std::to_string(high);
    return low;
  }
  return value;
}

std::string UpperFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\:");
  // The colon covers DOS paths without a slash: "C:DOOR.SYS" gives "DOOR.SYS".
  return std::string(UpCaseText(slash == std::string_view::npos ? path : path.substr(slash + 1)).view());
}

std::uint16_t ClampedTo16Bits(std::int32_t value) {
  // Clamping comes before the cast, which alone would turn 70000 into 4464.
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, 0xFFFF));
}

}  // namespace tiva
